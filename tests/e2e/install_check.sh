#!/usr/bin/env bash
# `cmake --install` puts the program, its desktop entry, its icons, its AppStream metainfo and
# its manual page where a desktop finds them, and the entry and the metainfo validate. Each
# icon is as large as its folder says.
source "$(dirname "$0")/common.sh"
build=$1
prefix=$2
rm -rf "$prefix"
cmake --install "$build" --prefix "$prefix" >/dev/null
# A tree made for the package puts the program in games/, any other in bin/.
bindir=$(sed -n 's/^CMAKE_INSTALL_BINDIR:[A-Z]*=//p' "$build/CMakeCache.txt")

for f in "$bindir/tilemoor" \
         share/applications/org.tilemoor.Tilemoor.desktop \
         share/metainfo/org.tilemoor.Tilemoor.metainfo.xml \
         share/icons/hicolor/{16x16,32x32,64x64,128x128}/apps/org.tilemoor.Tilemoor.png \
         share/icons/hicolor/scalable/apps/org.tilemoor.Tilemoor.svg \
         share/man/man6/tilemoor.6 \
         share/doc/tilemoor/copyright; do
  [[ -f $prefix/$f ]] || fail "$f not installed"
done
[[ -x $prefix/$bindir/tilemoor ]] || fail "the program is not executable"
for size in 16 32 64 128; do
  actual=$(identify -format '%wx%h' "$prefix/share/icons/hicolor/${size}x${size}/apps/org.tilemoor.Tilemoor.png")
  [[ $actual == "${size}x${size}" ]] || fail "the ${size}x${size} icon is $actual"
done
desktop-file-validate "$prefix/share/applications/org.tilemoor.Tilemoor.desktop"
appstreamcli validate --no-net "$prefix/share/metainfo/org.tilemoor.Tilemoor.metainfo.xml"
echo "ok: installed and valid"
