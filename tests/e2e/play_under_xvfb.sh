#!/usr/bin/env bash
# End-to-end: the real game binary on a private Xvfb display, driven with xdotool, its sound
# captured by SDL's disk audio driver.
#
#   play_under_xvfb.sh GAME_BINARY SOUNDS_DIR OUTPUT_DIR
#
# Checks that the window is mapped at 396 x 421, centred and undecorated; that it shows the
# opening board; that "Start" changes the board and its cue reaches the audio output; that a
# legal click moves a tile; and that "End" ends the process with status 0.
set -euo pipefail

game=$1
sounds=$2
out=$3
mkdir -p "$out"
rm -f "$out"/*.png "$out"/audio.raw

fail() { echo "FAIL: $*" >&2; exit 1; }

source "$(dirname "$0")/xvfb.sh"
start_xvfb || exit 1
xvfb=$XVFB_PID

game_pid=
cleanup() {
  [[ -n $game_pid ]] && kill "$game_pid" 2>/dev/null || true
  kill "$xvfb" 2>/dev/null || true
}
trap cleanup EXIT

SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE="$out/audio.raw" QT_QPA_PLATFORM=xcb "$game" 2> "$out/stderr.txt" &
game_pid=$!

window=$(xdotool search --sync --onlyvisible --pid "$game_pid" | tail -n 1)
[[ -n $window ]] || fail "no window"
sleep 0.5  # let the first paint land

# Geometry: 396 x 421, centred on the 1024 x 768 screen.
geometry=$(xwininfo -id "$window")
width=$(awk '/Width:/ {print $2}' <<< "$geometry")
height=$(awk '/Height:/ {print $2}' <<< "$geometry")
left=$(awk '/Absolute upper-left X:/ {print $4}' <<< "$geometry")
top=$(awk '/Absolute upper-left Y:/ {print $4}' <<< "$geometry")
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

shot() { import -window root -crop "396x421+$left+$top" +repage "$out/$1.png"; }
# The brightest channel value in a cell's square, inside its outline (0 means all black).
cell_max() {
  local c=$1 r=$2
  convert "$out/$3.png" -crop "90x90+$(((c - 1) * 100 + 3))+$(((r - 1) * 100 + 3))" +repage -format '%[max]' info:
}
pixel() { convert "$out/$1.png" -format "%[hex:p{$2,$3}]" info:; }
blank_cell() {
  local c r
  for r in 1 2 3 4; do for c in 1 2 3 4; do
    [[ $(cell_max "$c" "$r" "$1") == 0 ]] && { echo "$c $r"; return; }
  done; done
  fail "no blank cell in $1"
}
click_at() {
  xdotool mousemove --window "$window" "$1" "$2"
  sleep 0.1
  xdotool click 1
  sleep 0.4
}

# The audio device writes everything it plays to audio.raw; it closes when the game has been
# quiet for a while and starts the file afresh when it opens again, so each cue is looked for
# right after its moment (before the next one can start a new file).
hex_bytes() { od -An -v -tx1 | tr -s ' \n' '  '; }
data_of() {  # the "data" chunk: at byte 46 in a cue without a "fact" chunk, at 58 with one
  local file="$sounds/$1.wav" offset=$2 length=$3
  tail -c +$((offset + 1)) "$file" | head -c "$length" | hex_bytes
}
# The driver writes through a buffer, flushed at the latest when the device closes: wait for it.
expect_cue() {
  local name=$1 offset=$2 length=$3 wanted
  wanted=$(data_of "$name" "$offset" "$length")
  for _ in $(seq 50); do
    [[ $(hex_bytes < "$out/audio.raw") == *"$wanted"* ]] && return 0
    sleep 0.1
  done
  fail "$name is not in the captured audio"
}

# The opening board: grey gaps, lime "1" in the top-left square, the blank bottom right.
shot opening
[[ $(pixel opening 98 50) == 555555 ]] || fail "gap is not the board grey"
[[ $(blank_cell opening) == "4 4" ]] || fail "opening blank not at (4, 4)"
lime=$(convert "$out/opening.png" -crop 90x90+3+3 +repage -fill black +opaque '#00FF00' -format '%[max]' info:)
[[ $lime != 0 ]] || fail "no lime ink in the first square"

# "Start": the board changes and "m2wave" reaches the audio output.
click_at 38 408
expect_cue M2WAVE 46 554
shot started
cmp -s <(convert "$out/opening.png" -crop 396x396+0+0 rgb:-) <(convert "$out/started.png" -crop 396x396+0+0 rgb:-) &&
  fail "Start did not change the board"

# A legal click: the tile next to the blank in its row slides into it.
read -r bc br <<< "$(blank_cell started)"
target=$((bc == 1 ? 2 : bc - 1))
click_at $(((target - 1) * 100 + 48)) $(((br - 1) * 100 + 48))
expect_cue BLACKWAVE 58 772
shot moved
[[ $(blank_cell moved) == "$target $br" ]] || fail "the blank did not move to ($target, $br)"

# "End": "m0wave" plays to its end, the window closes and the game exits with status 0.
click_at 358 408
for _ in $(seq 100); do kill -0 "$game_pid" 2>/dev/null || break; sleep 0.05; done
kill -0 "$game_pid" 2>/dev/null && fail "the game did not end"
status=0
wait "$game_pid" || status=$?
game_pid=
[[ $status == 0 ]] || fail "the game exited with status $status"
expect_cue M0WAVE 58 1672  # played to its end before the window closed

echo "PASS: window, opening board, Start, a move, the cues and End"
