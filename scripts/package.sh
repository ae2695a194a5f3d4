#!/usr/bin/env bash
# Installs what is missing, builds the Debian package and prints its path, the only line on
# stdout: TREE/tilemoor_<version>_amd64.deb.
#
#   scripts/package.sh [CMAKE ARGS...]    from a Release tree of its own, build-package/
#                                         (extra arguments go to its configure step, e.g.
#                                         -DTILEMOOR_WERROR=ON)
#   scripts/package.sh --tree TREE        from TREE, configured by configure_release_tree
#                                         (scripts/release-tree.sh), as the test command's main tree
#
# Install the package with: sudo apt install ./build-package/tilemoor_*.deb
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/release-tree.sh

scripts/install-deps.sh --package >&2

if [[ ${1-} == --tree ]]; then
  tree=$2
else
  tree=build-package
  configure_release_tree "$tree" -DTILEMOOR_TESTS=OFF -DTILEMOOR_BENCH=OFF "$@"
fi
cmake --build "$tree" >&2
rm -f "$tree"/tilemoor_*.deb
(cd "$tree" && cpack -G DEB >/dev/null)
ls "$PWD/$tree"/tilemoor_*_amd64.deb
