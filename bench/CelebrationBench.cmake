# The completion celebration's drawing over a solved board; it needs a Qt
# application, which QtBenchMain.cpp makes.
add_executable(celebration_bench ${CMAKE_CURRENT_LIST_DIR}/CelebrationBench.cpp ${CMAKE_CURRENT_LIST_DIR}/QtBenchMain.cpp)
target_link_libraries(celebration_bench PRIVATE tilemoor_ui tilemoor_warnings benchmark::benchmark)
