# Read by cpack before it packs: a Debian package holds the game in /usr/games.
if(CPACK_GENERATOR STREQUAL "DEB" AND NOT CPACK_TILEMOOR_BINDIR STREQUAL "games")
  message(FATAL_ERROR "The Debian package wants the program in /usr/games, but this tree installs it "
                      "in ${CPACK_TILEMOOR_BINDIR}/. Build the package with scripts/package.sh, or "
                      "configure with -DCMAKE_INSTALL_BINDIR=games.")
endif()
