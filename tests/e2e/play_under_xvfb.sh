#!/usr/bin/env bash
# End-to-end: the real game binary on a private Xvfb display, driven with xdotool, its sound
# captured through the game's audio capture file (TILEMOOR_AUDIO=file:...).
#
#   play_under_xvfb.sh GAME_BINARY SOUNDS_DIR OUTPUT_DIR
#
# Checks that the window is mapped at 396 x 421, centred and undecorated; that it shows the
# opening board; that "Start" changes the board and its cue reaches the audio output; that a
# legal click moves a tile; and that "End" ends the process with status 0.
source "$(dirname "$0")/common.sh"

game=$1
sounds=$2
out=$3
mkdir -p "$out"
rm -f "$out"/*.png "$out"/audio.raw

start_xvfb || exit 1

TILEMOOR_AUDIO="file:$out/audio.raw" QT_QPA_PLATFORM=xcb "$game" 2> "$out/stderr.txt" &
game_pid=$!

window=$(timeout "$WAIT_SECONDS" xdotool search --sync --onlyvisible --pid "$game_pid" | tail -n 1) || true
[[ -n $window ]] || fail "no window"

# Geometry: 396 x 421, centred on the 1024 x 768 screen.
window_geometry
[[ $width == 396 && $height == 421 ]] || fail "window is ${width}x${height}, not 396x421"
[[ $left == $(((1024 - 396) / 2)) && $top == $(((768 - 421) / 2)) ]] || fail "window at $left,$top is not centred"
# Undecorated: the Motif hints (flags, functions, decorations, ...) say "decorations given: none".
hints=$(xprop -id "$window" _MOTIF_WM_HINTS)
decorations=$(sed 's/.*= //' <<< "$hints" | awk -F', ' '{print $3}')
flags=$(sed 's/.*= //' <<< "$hints" | awk -F', ' '{print $1}')
(( (flags & 2) && decorations == 0 )) || fail "window asks for decorations: $hints"
# Not resizable: the size hints pin the minimum and the maximum to the window's size.
xprop -id "$window" WM_NORMAL_HINTS | grep -q 'minimum size: 396 by 421' || fail "no minimum size"
xprop -id "$window" WM_NORMAL_HINTS | grep -q 'maximum size: 396 by 421' || fail "no maximum size"
# Our icon, at 16 x 16 and 32 x 32, for the taskbar and the window list.
icon=$(xprop -id "$window" _NET_WM_ICON | head -c 20000)
[[ $icon == *"Icon (16 x 16)"* && $icon == *"Icon (32 x 32)"* ]] || fail "the window has no 16 and 32 pixel icon"

# audio.raw receives every sample as it would be heard, for the whole run.
# A cue reaches the file as it plays: wait for it.
expect_cue() {
  local wanted
  wanted=$(data_of "$sounds" "$1" "$2" "$3")
  wait_for captured "$wanted" || fail "$1 is not in the captured audio"
}
captured() { [[ $(hex_bytes < "$out/audio.raw") == *"$1"* ]]; }

shot_until opening painted || fail "the opening board was not painted"
check_opening_board opening

# "Start": the board changes and "m2wave" reaches the audio output.
click_at 38 408
expect_cue M2WAVE 46 554
shot_until started changed_from opening || fail "Start did not change the board"

# A legal click: the tile next to the blank in its row slides into it.
read -r target br <<< "$(movable_cell started)"
click_at $(((target - 1) * 100 + 48)) $(((br - 1) * 100 + 48))
expect_cue BLACKWAVE 58 772
shot_until moved blank_at "$target" "$br" || fail "the blank did not move to ($target, $br)"

# "End": "m0wave" plays to its end, the window closes and the game exits with status 0.
click_at 358 408
wait_for gone "$game_pid" || fail "the game did not end"
status=0
wait "$game_pid" || status=$?
game_pid=
[[ $status == 0 ]] || fail "the game exited with status $status"
expect_cue M0WAVE 58 1672  # played to its end before the window closed

echo "PASS: window, opening board, Start, a move, the cues and End"
