#!/usr/bin/env bash
# Under a window manager (openbox, with its stock bindings) the window stays where and as large as
# it is: its Motif hints offer neither move, resize nor maximise; Alt+drag does not move it; a
# request for fullscreen or for maximising leaves its geometry as it was.
set -uo pipefail
game=$1
fail() { echo "FAIL: $*" >&2; exit 1; }
source "$(dirname "$0")/xvfb.sh"
source "$(dirname "$0")/board.sh"
tmp=$(mktemp -d)
game_pid=
wm_pid=
XVFB_PID=
cleanup() {
  [[ -n $game_pid ]] && kill -9 "$game_pid" 2>/dev/null
  [[ -n $wm_pid ]] && kill "$wm_pid" 2>/dev/null
  [[ -n $XVFB_PID ]] && kill "$XVFB_PID" 2>/dev/null
  rm -rf "$tmp"
}
trap cleanup EXIT
start_xvfb || exit 1

# openbox with a private home: it reads the stock /etc/xdg/openbox/rc.xml and writes nothing of ours.
mkdir -m 700 "$tmp/runtime"
export HOME=$tmp XDG_CONFIG_HOME=$tmp/config XDG_CACHE_HOME=$tmp/cache XDG_DATA_HOME=$tmp/data XDG_RUNTIME_DIR=$tmp/runtime
openbox --sm-disable > "$tmp/openbox.log" 2>&1 &
wm_pid=$!
for _ in $(seq 100); do wmctrl -m 2>/dev/null | grep -qi openbox && break; sleep 0.05; done
wmctrl -m 2>/dev/null | grep -qi openbox || fail "openbox did not start: $(tail -n 3 "$tmp/openbox.log")"

TILEMOOR_AUDIO=none QT_QPA_PLATFORM=xcb "$game" 2>/dev/null &
game_pid=$!
window=$(timeout 20 xdotool search --sync --onlyvisible --pid "$game_pid" | tail -n 1)
[[ -n $window ]] || fail "no window"
sleep 0.5

geometry() { window_geometry; echo "${width}x${height}+$left+$top"; }
placed=$(geometry)
[[ $placed == "396x421+314+173" ]] || fail "window at $placed, not centred at 396 x 421"

# Motif hints: flags, functions, decorations, ... Functions given, without "all" (1), resize (2),
# move (4) or maximise (16); no decorations.
hints=$(xprop -id "$window" _MOTIF_WM_HINTS | sed 's/.*= //')
IFS=', ' read -r flags functions decorations _ <<< "$hints"
(( (flags & 1) && (flags & 2) && !(functions & (1 | 2 | 4 | 16)) && decorations == 0 )) ||
  fail "the Motif hints still offer moving or resizing: $hints"
actions=$(xprop -id "$window" _NET_WM_ALLOWED_ACTIONS)
[[ $actions != *_NET_WM_ACTION_MOVE* && $actions != *_NET_WM_ACTION_RESIZE* ]] ||
  fail "openbox still allows moving or resizing: $actions"

# stays WHAT: after WHAT, once the window manager has had its say, the window is where it was.
stays() {
  local now
  sleep 0.5
  for _ in $(seq 40); do
    now=$(geometry)
    [[ $now == "$placed" ]] && ! xprop -id "$window" _NET_WM_STATE | grep -q 'FULLSCREEN\|MAXIMIZED' && break
    sleep 0.05
  done
  [[ $now == "$placed" ]] || fail "$1 changed the window: $now, was $placed"
  xprop -id "$window" _NET_WM_STATE | grep -q 'FULLSCREEN\|MAXIMIZED' && fail "$1: the window stays in that state"
  kill -0 "$game_pid" 2>/dev/null || fail "$1 ended the game"
  echo "ok: $1: the window stays at $now"
}

xdotool mousemove --window "$window" 200 200
sleep 0.1
xdotool keydown alt
xdotool mousedown 1
for _ in 1 2 3 4 5; do xdotool mousemove_relative 10 10; sleep 0.05; done
xdotool mouseup 1
xdotool keyup alt
stays "Alt+drag"

wmctrl -i -r "$window" -b add,fullscreen
stays "fullscreen"

wmctrl -i -r "$window" -b add,maximized_vert,maximized_horz
stays "maximise"

kill "$game_pid"
wait "$game_pid" 2>/dev/null
game_pid=
