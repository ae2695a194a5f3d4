#!/usr/bin/env bash
# End-to-end: the real game natively on Wayland (Qt's wayland platform, no DISPLAY), under a
# private weston, with the pictures read back through weston's screenshooter.
#
#   wayland_smoke.sh GAME_BINARY OUTPUT_DIR
#
# 1. On weston's headless backend, with no X server anywhere: the game starts, its window is
#    396 x 421 and shows the opening board; SIGTERM ends it.
# 2. Weston's headless backend takes no input, so the game is played on weston's X11 backend,
#    whose output window lives on a private Xvfb: xdotool's clicks there reach the game as Wayland
#    pointer events. "Start" changes the board, a legal click moves a tile, "End" exits with 0.
#
# Weston runs with --debug, which lets weston-screenshooter take shots; its desktop shell has a
# white background and no panel, so the game's window is the only thing on the output. Wayland
# compositors place windows themselves: the window is found in each shot.
set -euo pipefail

game=$(realpath "$1")
out=$(realpath -m "$2")
here=$(dirname "$(realpath "$0")")
mkdir -p "$out"
rm -f "$out"/*.png "$out"/*.txt

fail() { echo "FAIL: $*" >&2; exit 1; }
source "$here/xvfb.sh"
source "$here/board.sh"

tmp=$(mktemp -d)
game_pid=
weston_pid=
xvfb=
stop() {  # stop PID-VARIABLE: end that process, if it still runs, and forget it
  local pid=${!1}
  [[ -n $pid ]] && { kill "$pid" 2>/dev/null || true; wait "$pid" 2>/dev/null || true; }
  printf -v "$1" ''
}
cleanup() {
  stop game_pid
  stop weston_pid
  stop xvfb
  rm -rf "$tmp"
}
trap cleanup EXIT
mkdir -m 700 "$tmp/home" "$tmp/runtime" "$tmp/shots"
export HOME=$tmp/home XDG_RUNTIME_DIR=$tmp/runtime
unset DISPLAY WAYLAND_DISPLAY WAYLAND_SOCKET
socket=tilemoor-wayland
cat > "$tmp/weston.ini" <<'EOF'
[core]
idle-time=0

[shell]
background-color=0xffffffff
panel-position=none
locking=false
animation=none
startup-animation=none
EOF

start_weston() {  # start_weston BACKEND: weston on our socket, waited for
  weston --config="$tmp/weston.ini" --socket="$socket" --debug --use-pixman --width=800 --height=600 \
    --backend="$1-backend.so" > "$out/weston-$1.txt" 2>&1 &
  weston_pid=$!
  for _ in $(seq 100); do
    [[ -S $XDG_RUNTIME_DIR/$socket ]] && return 0
    kill -0 "$weston_pid" 2>/dev/null || break
    sleep 0.05
  done
  cat "$out/weston-$1.txt" >&2
  fail "weston did not start with its $1 backend"
}

start_game() {
  WAYLAND_DISPLAY=$socket QT_QPA_PLATFORM=wayland TILEMOOR_AUDIO=none "$game" 2> "$out/game-$1.txt" &
  game_pid=$!
}

# output_shot FILE: a screenshot of weston's whole output.
output_shot() {
  local png
  rm -f "$tmp/shots"/*.png
  (cd "$tmp/shots" && WAYLAND_DISPLAY=$socket weston-screenshooter) >/dev/null 2>&1 || true
  png=$(find "$tmp/shots" -name '*.png' | head -n 1)
  [[ -n $png ]] && mv "$png" "$1"
}

# find_window NAME: waits for the game's window on the output, the only thing on the white
# background, to be 396 x 421 and show the board; sets win_x, win_y; keeps the window as NAME.
find_window() {
  local name=$1 w= h=
  for _ in $(seq 50); do
    kill -0 "$game_pid" 2>/dev/null || fail "the game ended: $(cat "$out"/game-*.txt)"
    if output_shot "$out/$name-output.png"; then
      read -r w h win_x win_y <<< "$(convert "$out/$name-output.png" -trim -format '%w %h %X %Y' info: 2>/dev/null | tr -d +)"
      if [[ $w == 396 && $h == 421 ]]; then
        convert "$out/$name-output.png" -crop "396x421+$win_x+$win_y" +repage "$out/$name.png"
        [[ $(pixel "$name" 98 50) == 555555 ]] && return 0
      fi
    fi
    sleep 0.1
  done
  fail "no 396 x 421 window with the board on weston's output (last box ${w:-?}x${h:-?}), see $out/$name-output.png"
}

# wl_shot NAME: the window, where find_window found it, as NAME.
wl_shot() {
  output_shot "$out/$1-output.png" || fail "weston-screenshooter took no picture"
  convert "$out/$1-output.png" -crop "396x421+$win_x+$win_y" +repage "$out/$1.png"
}

# 1. Headless: starts and paints.
start_weston headless
start_game headless
find_window headless-opening
check_opening_board headless-opening
stop game_pid
stop weston_pid

# 2. X11 backend on Xvfb: played with the pointer.
start_xvfb || exit 1
xvfb=$XVFB_PID
start_weston x11
# The output's X window, as weston's log names it.
output_window=$(sed -n 's/.*x11 output .*, window id \([0-9]*\).*/\1/p' "$out/weston-x11.txt" | head -n 1)
[[ -n $output_window ]] || fail "weston's log names no output window"
start_game x11
find_window opening
check_opening_board opening

# wl_click X Y: a click at a point of the game's window; then the pointer moves to the
# background beside the window, so that the cursor (which weston draws into its shots) is not in
# the next one.
wl_click() {
  xdotool mousemove --window "$output_window" $((win_x + $1)) $((win_y + $2))
  sleep 0.1
  xdotool click 1
  sleep 0.2
  xdotool mousemove --window "$output_window" $((win_x >= 40 ? 5 : 795)) 5
  sleep 0.2
}
# Waits until a shot differs from the board in BEFORE, and takes it as NAME.
shot_after_change() {
  local before=$1 name=$2
  for _ in $(seq 20); do
    wl_shot "$name"
    same_board "$before" "$name" || return 0
    sleep 0.1
  done
  fail "the board did not change after $before"
}

wl_click 38 408  # "Start"
shot_after_change opening started

read -r target br <<< "$(movable_cell started)"
wl_click $(((target - 1) * 100 + 48)) $(((br - 1) * 100 + 48))
shot_after_change started moved
[[ $(blank_cell moved) == "$target $br" ]] || fail "the blank did not move to ($target, $br)"

wl_click 358 408  # "End"
for _ in $(seq 100); do kill -0 "$game_pid" 2>/dev/null || break; sleep 0.05; done
kill -0 "$game_pid" 2>/dev/null && fail "the game did not end after End"
status=0
wait "$game_pid" || status=$?
game_pid=
[[ $status == 0 ]] || fail "the game exited with status $status: $(cat "$out/game-x11.txt")"

echo "PASS: on Wayland (weston): opening board, Start, a move and End"
