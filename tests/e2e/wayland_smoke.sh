#!/usr/bin/env bash
# End-to-end: the real game natively on Wayland (Qt's wayland platform, no DISPLAY), under a
# private weston, with the pictures read back through weston's screenshooter.
#
#   wayland_smoke.sh GAME_BINARY OUTPUT_DIR
#
# 1. On weston's headless backend, with no X server anywhere: the game starts, its window is
#    396 x 421 and shows the opening board, and no GL driver is mapped into it (Mesa's EGL, its
#    drivers, LLVM, Qt's GL buffer integration): it draws into shared memory; SIGTERM ends it.
# 2. Weston's headless backend takes no input, so the game is played on weston's X11 backend,
#    whose output window lives on a private Xvfb: xdotool's clicks there reach the game as Wayland
#    pointer events. "Start" changes the board, a legal click moves a tile, "End" exits with 0.
#
# Weston runs with --debug, which lets weston-screenshooter take shots and weston-debug read its
# scene graph. Wayland compositors place windows themselves: the game's window is found in the
# scene graph by the game's process id, and cut out of weston's shots of its whole output.
source "$(dirname "$0")/common.sh"

game=$(realpath "$1")
out=$(realpath -m "$2")
mkdir -p "$out"
rm -f "$out"/*.png "$out"/*.txt

weston_pid=
on_exit stop weston_pid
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
  rm -f "$XDG_RUNTIME_DIR/$socket"  # an earlier weston's, should it have left it
  weston --config="$tmp/weston.ini" --socket="$socket" --debug --use-pixman --width=800 --height=600 \
    --backend="$1-backend.so" > "$out/weston-$1.txt" 2>&1 &
  weston_pid=$!
  wait_for weston_up_or_gone
  [[ -S $XDG_RUNTIME_DIR/$socket ]] && return 0
  cat "$out/weston-$1.txt" >&2
  fail "weston did not start with its $1 backend"
}
weston_up_or_gone() { [[ -S $XDG_RUNTIME_DIR/$socket ]] || gone "$weston_pid"; }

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

# window_box: where weston shows the game's window, as "LEFT TOP WIDTH HEIGHT" on the output: the
# view of the game's top-level surface in weston's scene graph. Nothing while there is none.
window_box() {
  WAYLAND_DISPLAY=$socket timeout "$WAIT_SECONDS" weston-debug scene-graph 2>/dev/null |
    awk -v pid="$game_pid" '
      /^\tView / { mine = index($0, "(role xdg_toplevel, PID " pid ",") > 0 }
      mine && /^\t\tposition: / { gsub(/[(),]/, ""); print $2, $3, $5 - $2, $6 - $3; exit }'
}

# find_window NAME: waits for the game's window to be 396 x 421 on the output and to show the
# board; sets win_x, win_y; keeps the window's picture as NAME.
find_window() {
  box=
  wait_for window_shows_board "$1" ||
    fail "no 396 x 421 window with the board on weston's output (last box: ${box:-none}), see $out/$1-output.png"
}
window_shows_board() {
  local w h
  gone "$game_pid" && fail "the game ended: $(cat "$out"/game-*.txt)"
  box=$(window_box)
  read -r win_x win_y w h <<< "$box"
  [[ $w == 396 && $h == 421 ]] && wl_shot_taken "$1" && [[ $(pixel "$1" 98 50) == 555555 ]]
}

# wl_shot_taken NAME: the window, where find_window found it, as NAME (false if no shot came).
wl_shot_taken() {
  output_shot "$out/$1-output.png" && convert "$out/$1-output.png" -crop "396x421+$win_x+$win_y" +repage "$out/$1.png"
}

# gl_drivers_mapped: the GL driver libraries the game has mapped, one a line (glvnd's libEGL
# and libGLX, which Qt's own libraries link, are dispatchers that load no driver by themselves).
gl_drivers_mapped() {
  awk '{ print $6 }' "/proc/$game_pid/maps" | { grep -E 'libEGL_|libGLX_|_dri\.so|libgbm|libglapi|libLLVM|wayland-egl' || true; } | sort -u
}

# 1. Headless: starts and paints, without GL.
start_weston headless
start_game headless
find_window headless-opening
check_opening_board headless-opening
drivers=$(gl_drivers_mapped)
[[ -z $drivers ]] || fail "the game on Wayland mapped GL drivers: $drivers"
kill "$game_pid"
wait_for gone "$game_pid" || fail "SIGTERM did not end the game"
stop game_pid
stop weston_pid

# 2. X11 backend on Xvfb: played with the pointer.
start_xvfb || exit 1
# Weston's X11 backend learns where the X pointer is only from the pointer's crossing into its
# output window; a crossing that happens as the window is mapped is lost, and weston's pointer
# then stays in the output's corner whatever the X pointer does. Xvfb starts its pointer in the
# middle of the screen, inside the 800 x 600 output that weston puts at the top left, so the
# pointer is first put beside that area: its first move into the output is a crossing that
# weston sees, as when a player's mouse enters a nested compositor's window.
xdotool mousemove 1000 700
start_weston x11
# The output's X window, as weston's log names it.
output_window_named() {
  output_window=$(sed -n 's/.*x11 output .*, window id \([0-9]*\).*/\1/p' "$out/weston-x11.txt" | head -n 1)
  [[ -n $output_window ]]
}
wait_for output_window_named || fail "weston's log names no output window"
# pointer_at X Y: weston's cursor covers the point X,Y of its output.
pointer_at() {
  WAYLAND_DISPLAY=$socket timeout "$WAIT_SECONDS" weston-debug scene-graph 2>/dev/null |
    awk -v x="$1" -v y="$2" '
      /^\tView / { cursor = index($0, "(role wl_pointer-cursor,") > 0 }
      cursor && /^\t\tposition: / { gsub(/[(),]/, ""); if ($2 <= x && x < $5 && $3 <= y && y < $6) found = 1 }
      END { exit !found }'
}
xdotool mousemove --window "$output_window" 795 5
wait_for pointer_at 795 5 || fail "weston's pointer did not follow the X pointer into its output"
start_game x11
find_window opening
check_opening_board opening

# wl_click X Y: a click at a point of the game's window; then the pointer moves to the
# background beside the window, so that the cursor (which weston draws into its shots) is not in
# the next one. One xdotool run: weston gets the moves and the click in that order, and passes
# them on to the game in that order.
wl_click() {
  xdotool mousemove --window "$output_window" $((win_x + $1)) $((win_y + $2)) click 1 \
    mousemove --window "$output_window" $((win_x >= 40 ? 5 : 795)) 5
}
# Waits until a shot differs from the board in BEFORE, and takes it as NAME.
shot_after_change() {
  wait_for changed_shot "$1" "$2" || fail "the board did not change after $1"
}
changed_shot() { wl_shot_taken "$2" && ! same_board "$1" "$2"; }

wl_click 38 408  # "Start"
shot_after_change opening started

read -r target br <<< "$(movable_cell started)"
wl_click $(((target - 1) * 100 + 48)) $(((br - 1) * 100 + 48))
shot_after_change started moved
[[ $(blank_cell moved) == "$target $br" ]] || fail "the blank did not move to ($target, $br)"

wl_click 358 408  # "End"
wait_for gone "$game_pid" || fail "the game did not end after End"
status=0
wait "$game_pid" || status=$?
game_pid=
[[ $status == 0 ]] || fail "the game exited with status $status: $(cat "$out/game-x11.txt")"

echo "PASS: on Wayland (weston): opening board, Start, a move and End"
