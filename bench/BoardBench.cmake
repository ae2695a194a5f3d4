# The board redraw benchmark; it needs a Qt application, which
# QtBenchMain.cpp makes.
add_executable(board_bench ${CMAKE_CURRENT_LIST_DIR}/BoardBench.cpp ${CMAKE_CURRENT_LIST_DIR}/QtBenchMain.cpp)
target_link_libraries(board_bench PRIVATE tilemoor_ui tilemoor_warnings benchmark::benchmark)
