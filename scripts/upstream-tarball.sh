#!/usr/bin/env bash
# Makes the upstream tarball, tilemoor_VERSION.orig.tar.xz, from a git tree: every file of the
# tree but debian/ (the Debian packaging, which the source package carries beside it), under
# tilemoor-VERSION/. The same tree gives the same bytes: names in a fixed order, owner and group
# root, modes 0644 or 0755 (as git keeps them), every time the date of the release the metainfo
# names first (an upstream date: a new Debian revision of the release does not change it), and
# xz's settings fixed. VERSION is the upstream part of debian/changelog's version. Prints the
# tarball's path, the only line on stdout.
#
#   scripts/upstream-tarball.sh [--tree TREE-ISH] OUT_DIR
#
#   --tree TREE-ISH   the tree (a commit, a branch, a tree id; default: HEAD)
set -euo pipefail
tree=HEAD
[[ ${1:-} == --tree ]] && { tree=$2; shift 2; }
[[ $# == 1 ]] || { echo "usage: scripts/upstream-tarball.sh [--tree TREE-ISH] OUT_DIR" >&2; exit 2; }
out=$1
cd "$(dirname "$0")/.."
tree=$(git rev-parse --verify "$tree^{tree}")

debian_version=$(git show "$tree:debian/changelog" | dpkg-parsechangelog -l- -S Version)
version=${debian_version#*:}
version=${version%-*}
date=$(git show "$tree:resources/desktop/org.tilemoor.Tilemoor.metainfo.xml" |
  sed -nE 's/.*<release [^>]*date="([0-9-]+)".*/\1/p' | head -n 1)
[[ -n $date ]] || { echo "FAIL: the metainfo names no release date" >&2; exit 1; }

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
top=tilemoor-$version
mkdir "$scratch/$top"
git archive --format=tar "$tree" -- . ':(exclude)debian' | tar -xf - -C "$scratch/$top"
mkdir -p "$out"
tarball=$(realpath "$out")/tilemoor_$version.orig.tar.xz
(cd "$scratch" && LC_ALL=C tar --create --format=gnu --sort=name --owner=0 --group=0 --numeric-owner \
  --mode='u+rwX,go=rX' --mtime="$date 00:00:00 UTC" "$top") | xz -6 -T1 -c > "$tarball.part"
mv "$tarball.part" "$tarball"
echo "$tarball"
