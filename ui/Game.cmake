# The game window and the program itself; packaging/ says where they are installed.

configure_file(Version.h.in ${CMAKE_CURRENT_BINARY_DIR}/Version.h @ONLY)
target_sources(tilemoor_ui PRIVATE Unit1.cpp Unit1.h)
target_include_directories(tilemoor_ui PUBLIC ${CMAKE_CURRENT_BINARY_DIR})
target_link_libraries(tilemoor_ui PUBLIC tilemoor_sound)

add_executable(tilemoor Project1.cpp icons.qrc)
set_target_properties(tilemoor PROPERTIES AUTORCC ON)
target_link_libraries(tilemoor PRIVATE tilemoor_ui tilemoor_warnings)
