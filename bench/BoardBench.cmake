# The board redraw benchmark; it makes its own QGuiApplication, so it brings its own main.
add_executable(board_bench ${CMAKE_CURRENT_LIST_DIR}/BoardBench.cpp)
target_link_libraries(board_bench PRIVATE tilemoor_ui tilemoor_warnings benchmark::benchmark)
