# The game window and the program itself, with what `cmake --install` puts on a desktop.

configure_file(Version.h.in ${CMAKE_CURRENT_BINARY_DIR}/Version.h @ONLY)
target_sources(tilemoor_ui PRIVATE Unit1.cpp Unit1.h)
target_include_directories(tilemoor_ui PUBLIC ${CMAKE_CURRENT_BINARY_DIR})
target_link_libraries(tilemoor_ui PUBLIC tilemoor_sound)

add_executable(tilemoor Project1.cpp icons.qrc)
set_target_properties(tilemoor PROPERTIES AUTORCC ON)
target_link_libraries(tilemoor PRIVATE tilemoor_ui tilemoor_warnings)

include(GNUInstallDirs)
set(desktop_dir ${PROJECT_SOURCE_DIR}/resources/desktop)
set(icons_dir ${PROJECT_SOURCE_DIR}/resources/icons)
install(TARGETS tilemoor RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES ${desktop_dir}/org.tilemoor.Tilemoor.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${desktop_dir}/org.tilemoor.Tilemoor.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
foreach(size 16 32)
  install(FILES ${icons_dir}/tilemoor-${size}.png
          DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps RENAME tilemoor.png)
endforeach()
