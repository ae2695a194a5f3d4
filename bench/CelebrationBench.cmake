# The completion celebration's drawing over a solved board; it makes its own QGuiApplication, so
# it brings its own main.
add_executable(celebration_bench ${CMAKE_CURRENT_LIST_DIR}/CelebrationBench.cpp)
target_link_libraries(celebration_bench PRIVATE tilemoor_ui tilemoor_warnings benchmark::benchmark)
