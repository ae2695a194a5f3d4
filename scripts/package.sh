#!/usr/bin/env bash
# Installs what is missing, builds the Debian package from a Release tree (build-package/) and
# prints its path, the only line on stdout: build-package/tilemoor_<version>_amd64.deb.
# Extra arguments go to CMake's configure step, e.g. -DTILEMOOR_WERROR=ON.
# Install the package with: sudo apt install ./build-package/tilemoor_*.deb
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install-deps.sh --package >&2

tree=build-package
# Debian's hardening flags (fortified functions, read-only relocations bound at start), as a
# distribution build would use them; they count at the tree's first configure. Not its -g: the
# package's binary is stripped anyway.
export DEB_BUILD_MAINT_OPTIONS=hardening=+all
CXXFLAGS="$(dpkg-buildflags --get CPPFLAGS) $(dpkg-buildflags --get CXXFLAGS | sed -E 's/(^| )-g( |$)/ /')"
LDFLAGS="$(dpkg-buildflags --get LDFLAGS)"
export CXXFLAGS LDFLAGS
cmake -S . -B "$tree" -G Ninja -DCMAKE_BUILD_TYPE=Release -DTILEMOOR_TESTS=OFF -DTILEMOOR_BENCH=OFF \
  -DCMAKE_INSTALL_PREFIX=/usr -DCMAKE_INSTALL_BINDIR=games "$@" >/dev/null
cmake --build "$tree" >&2
rm -f "$tree"/tilemoor_*.deb
(cd "$tree" && cpack -G DEB >/dev/null)
ls "$PWD/$tree"/tilemoor_*_amd64.deb
