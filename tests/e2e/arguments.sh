#!/usr/bin/env bash
# The game takes no arguments, and Qt's own options are no exception: started with a geometry,
# a window title and another platform, it opens its window on the display, centred at its own
# size, with its own title.
source "$(dirname "$0")/common.sh"
set +e  # a failed wait is read below
game=$1
out=$tmp
start_xvfb || exit 1

TILEMOOR_AUDIO=none QT_QPA_PLATFORM=xcb "$game" -geometry 10x10+5+5 -qwindowtitle X -platform offscreen \
  -reverse 2>/dev/null &
game_pid=$!
window=$(timeout "$WAIT_SECONDS" xdotool search --sync --onlyvisible --pid "$game_pid" | tail -n 1)
[[ -n $window ]] || fail "no window on the display"
# Where and how large the window is once its first paint has landed.
wait_for window_painted opening
painted=$?
window_geometry
[[ $width == 396 && $height == 421 ]] || fail "window is ${width}x${height}, not 396x421"
[[ $left == $(((1024 - 396) / 2)) && $top == $(((768 - 421) / 2)) ]] || fail "window at $left,$top is not centred"
((painted == 0)) || fail "the opening board was not painted"
title=$(xprop -id "$window" _NET_WM_NAME WM_NAME)
[[ $title == *'"Tilemoor"'* && $title != *'"X"'* ]] || fail "the window's title is not its own: $title"
echo "ok: arguments ignored: ${width}x${height} at $left,$top, $(head -n 1 <<< "$title")"
