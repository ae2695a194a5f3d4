#!/usr/bin/env bash
# Builds the Debian source package (format 3.0 (quilt): the upstream tarball, made by
# scripts/upstream-tarball.sh, and debian/ beside it) from the files git knows (tracked, or new
# and not ignored) as they are in the working tree; then, unless --source-only, installs what is
# missing (debhelper and the build dependencies debian/control declares) and builds the source
# and binary packages from it with dpkg-buildpackage. Prints the path of the .changes file (with
# --source-only, of the .dsc), the only line on stdout; the packages lie beside it.
#
#   scripts/package.sh [--source-only] [--out DIR] [--nocheck]
#
#   --source-only  only the source package (.dsc, .orig.tar.xz, .debian.tar.xz); installs
#                  nothing but what making it needs (dpkg-dev)
#   --out DIR      where the source is unpacked and built and the packages go
#                  (default: build-package/)
#   --nocheck      skip the unit tests at build time (DEB_BUILD_OPTIONS=nocheck)
#
# Install the package with: sudo apt install ./build-package/tilemoor_*.deb
set -euo pipefail
cd "$(dirname "$0")/.."

out=build-package nocheck= source_only=
while [[ $# -gt 0 ]]; do
  case $1 in
    --out) out=$2; shift 2 ;;
    --nocheck) nocheck=1; shift ;;
    --source-only) source_only=1; shift ;;
    *) echo "usage: scripts/package.sh [--source-only] [--out DIR] [--nocheck]" >&2; exit 2 ;;
  esac
done

if [[ -n $source_only ]]; then
  scripts/install-deps.sh --source >&2
else
  scripts/install-deps.sh --package >&2
fi

rm -rf "$out"
mkdir -p "$out"
out=$(realpath "$out")
# The working tree as git sees it, as a tree of its own (written through a scratch index, so
# that the repository's own index stays as it is).
index=$(mktemp)
trap 'rm -f "$index"' EXIT
rm -f "$index"
GIT_INDEX_FILE=$index git add -A .
tree=$(GIT_INDEX_FILE=$index git write-tree)

tarball=$(scripts/upstream-tarball.sh --tree "$tree" "$out")
version=$(dpkg-parsechangelog -S Version)
version=${version#*:}  # file names carry no epoch
src=$out/tilemoor-${version%-*}
mkdir "$src"
tar -xJf "$tarball" -C "$src" --strip-components=1
# debian/ with modes that do not depend on the umask (dpkg-source gives its files the time of
# the newest changelog entry), so that the source package comes out the same from any clone.
git archive --format=tar "$tree" debian | tar -xf - -C "$src"
chmod -R u+rwX,go=rX "$src/debian"
(cd "$out" && dpkg-source -b "$(basename "$src")") >&2
if [[ -n $source_only ]]; then
  rm -rf "$src"
  ls "$out/tilemoor_$version.dsc"
  exit 0
fi

options="parallel=$(nproc)${nocheck:+ nocheck}"
(cd "$src" && DEB_BUILD_OPTIONS="$options ${DEB_BUILD_OPTIONS-}" dpkg-buildpackage -us -uc ${nocheck:+-Pnocheck}) >&2
ls "$out/tilemoor_${version}_$(dpkg-architecture -qDEB_HOST_ARCH).changes"
