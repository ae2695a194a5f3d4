#!/usr/bin/env bash
# `cmake --install` puts the program, its desktop entry, its icons and its AppStream metainfo
# where a desktop finds them, and the entry and the metainfo validate.
set -euo pipefail
build=$1
prefix=$2
rm -rf "$prefix"
cmake --install "$build" --prefix "$prefix" >/dev/null

for f in bin/tilemoor \
         share/applications/org.tilemoor.Tilemoor.desktop \
         share/metainfo/org.tilemoor.Tilemoor.metainfo.xml \
         share/icons/hicolor/16x16/apps/tilemoor.png \
         share/icons/hicolor/32x32/apps/tilemoor.png; do
  [[ -f $prefix/$f ]] || { echo "FAIL: $f not installed" >&2; exit 1; }
done
[[ -x $prefix/bin/tilemoor ]] || { echo "FAIL: the program is not executable" >&2; exit 1; }
desktop-file-validate "$prefix/share/applications/org.tilemoor.Tilemoor.desktop"
appstreamcli validate --no-net "$prefix/share/metainfo/org.tilemoor.Tilemoor.metainfo.xml"
echo "ok: installed and valid"
