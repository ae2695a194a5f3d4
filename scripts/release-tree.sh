# Sourced by test.sh: configures a Release tree with the flags a Debian build of the package uses
# (debian/rules): Debian's hardening flags (fortified functions, stack protector, read-only
# relocations bound at start) from dpkg-buildflags, but not their -g: the main tree is for tests,
# and debug information is a fifth of the compile time. The flags are passed on every configure,
# so an older tree takes them too. The tree installs into /usr, the program into /usr/games, as
# the package does; `cmake --install TREE --prefix DIR` still works.
#
#   configure_release_tree TREE [CMAKE ARGS...]
configure_release_tree() {
  local tree=$1 cxxflags ldflags
  shift
  export DEB_BUILD_MAINT_OPTIONS=hardening=+all
  cxxflags="$(dpkg-buildflags --get CPPFLAGS) $(dpkg-buildflags --get CXXFLAGS | sed -E 's/(^| )-g( |$)/ /')"
  ldflags=$(dpkg-buildflags --get LDFLAGS)
  cmake -S . -B "$tree" -G Ninja -DCMAKE_BUILD_TYPE=Release \
    "-DCMAKE_CXX_FLAGS=$cxxflags" "-DCMAKE_EXE_LINKER_FLAGS=$ldflags" "-DCMAKE_SHARED_LINKER_FLAGS=$ldflags" \
    -DCMAKE_INSTALL_PREFIX=/usr -DCMAKE_INSTALL_BINDIR=games "$@" >/dev/null
}
