# The floor of our stack for bench/startup/measure_startup.py: a minimal Qt Widgets window.
add_executable(minimal_window startup/MinimalWindow.cpp)
target_link_libraries(minimal_window PRIVATE Qt6::Widgets tilemoor_warnings)
