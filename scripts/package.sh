#!/usr/bin/env bash
# Installs what is missing (debhelper and the build dependencies debian/control declares), then
# builds the source and binary Debian packages with dpkg-buildpackage, from a copy of the files
# git knows (tracked, or new and not ignored) as they are in the working tree. Prints the path of
# the .changes file, the only line on stdout; the packages lie beside it.
#
#   scripts/package.sh [--out DIR] [--nocheck]
#
#   --out DIR    where the copy is built and the packages go (default: build-package/)
#   --nocheck    skip the unit tests at build time (DEB_BUILD_OPTIONS=nocheck)
#
# Install the package with: sudo apt install ./build-package/tilemoor_*_amd64.deb
set -euo pipefail
cd "$(dirname "$0")/.."

out=build-package nocheck=
while [[ $# -gt 0 ]]; do
  case $1 in
    --out) out=$2; shift 2 ;;
    --nocheck) nocheck=1; shift ;;
    *) echo "usage: scripts/package.sh [--out DIR] [--nocheck]" >&2; exit 2 ;;
  esac
done

scripts/install-deps.sh --package >&2

version=$(dpkg-parsechangelog -S Version)
rm -rf "$out"
mkdir -p "$out"
out=$(realpath "$out")
src=$out/tilemoor-$version
mkdir "$src"
# The copy's files carry the time of the newest changelog entry and modes that do not depend on
# the umask, so that the source package too comes out the same from any clone.
git ls-files -z --cached --others --exclude-standard |
  while IFS= read -r -d '' f; do [[ -e $f ]] && printf '%s\0' "$f"; done |
  tar --null -T - --mtime="@$(dpkg-parsechangelog -S Timestamp)" -cf - | tar -xf - -C "$src"
chmod -R u+rwX,go=rX "$src"

options="parallel=$(nproc)${nocheck:+ nocheck}"
(cd "$src" && DEB_BUILD_OPTIONS="$options ${DEB_BUILD_OPTIONS-}" dpkg-buildpackage -us -uc ${nocheck:+-Pnocheck}) >&2
ls "$out/tilemoor_${version}_amd64.changes"
