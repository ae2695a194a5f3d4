#!/usr/bin/env bash
# End-to-end: the real game on a private Xvfb display and a private session bus with its own
# accessibility bus, read and played through AT-SPI by screen_reader.py.
#
#   screen_reader.sh GAME_BINARY VERSION OUTPUT_DIR
#
# Everything runs in a throw-away home and runtime folder; the display, the buses, the registry
# and the game are stopped again however the test ends.
source "$(dirname "$0")/common.sh"
source "$here/accessibility_bus.sh"

if [[ $1 != --inside ]]; then
  game=$1 version=$2 out=$3
  mkdir -p "$out"
  rm -f "$out"/*.png
  again_in_private_session "$0" "$game" "$version" "$out"
fi

# Inside the private session bus: its accessibility bus, then the script, which runs the game.
game=$2 version=$3 out=$4
start_accessibility_bus

/usr/bin/python3 "$here/screen_reader.py" "$game" "$version" "$out"
