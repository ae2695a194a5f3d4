#!/usr/bin/env bash
# Under a window manager (openbox, with its stock bindings) the window stays where and as large as
# it is: its Motif hints offer neither move, resize nor maximise; Alt+drag does not move it; a
# request for fullscreen or for maximising leaves its geometry as it was. A script can still have
# openbox move it (wmctrl -e), as the README says.
source "$(dirname "$0")/common.sh"
set +e  # a missing window is reported below; a game ended by SIGTERM is not a failure
game=$1
start_xvfb || exit 1

# openbox with a private home: it reads the stock /etc/xdg/openbox/rc.xml and writes nothing of ours.
mkdir -m 700 "$tmp/runtime"
export HOME=$tmp XDG_CONFIG_HOME=$tmp/config XDG_CACHE_HOME=$tmp/cache XDG_DATA_HOME=$tmp/data XDG_RUNTIME_DIR=$tmp/runtime
openbox --sm-disable > "$tmp/openbox.log" 2>&1 &
wm_pid=$!
on_exit stop wm_pid
# Up once it names itself and has set up its desktops.
openbox_runs() {
  wmctrl -m 2>/dev/null | grep -qi openbox &&
    desktops=$(xprop -root _NET_NUMBER_OF_DESKTOPS | sed -n 's/.*(CARDINAL) = \([0-9]*\)$/\1/p') && [[ -n $desktops ]]
}
wait_for openbox_runs || fail "openbox did not start: $(tail -n 3 "$tmp/openbox.log")"

# Openbox acts on requests in the order they come: once it has acted on a later, harmless one
# (one desktop more, or one fewer again, as the root window says), it has acted on every earlier
# one, a request of ours or the game's, or input.
openbox_caught_up() {
  desktops=$((desktops == 4 ? 5 : 4))
  wmctrl -n "$desktops"
  wait_for has_desktops || fail "openbox does not answer: $(tail -n 3 "$tmp/openbox.log")"
}
has_desktops() { [[ $(xprop -root _NET_NUMBER_OF_DESKTOPS) == *"= $desktops" ]]; }

TILEMOOR_AUDIO=none QT_QPA_PLATFORM=xcb "$game" 2>/dev/null &
game_pid=$!
window=$(timeout "$WAIT_SECONDS" xdotool search --sync --onlyvisible --pid "$game_pid" | tail -n 1)
[[ -n $window ]] || fail "no window"

# The window puts itself in the middle of the screen once it is shown.
geometry() { window_geometry; echo "${width}x${height}+$left+$top"; }
placed=$(geometry)
centred() { placed=$(geometry); [[ $placed == "396x421+314+173" ]]; }
wait_for centred || fail "window at $placed, not centred at 396 x 421"
openbox_caught_up  # it has read the window's hints

# Motif hints: flags, functions, decorations, ... Functions given, without "all" (1), resize (2),
# move (4) or maximise (16); no decorations.
hints=$(xprop -id "$window" _MOTIF_WM_HINTS | sed 's/.*= //')
IFS=', ' read -r flags functions decorations _ <<< "$hints"
(( (flags & 1) && (flags & 2) && !(functions & (1 | 2 | 4 | 16)) && decorations == 0 )) ||
  fail "the Motif hints still offer moving or resizing: $hints"
actions=$(xprop -id "$window" _NET_WM_ALLOWED_ACTIONS)
[[ $actions != *_NET_WM_ACTION_MOVE* && $actions != *_NET_WM_ACTION_RESIZE* ]] ||
  fail "openbox still allows moving or resizing: $actions"

# The hints are requests: the manager may still move the window by its own means, as when a
# script asks it to (wmctrl -e, a _NET_MOVERESIZE_WINDOW message). Sent back, the window is where
# it was for what follows.
at() { [[ $(geometry) == "396x421+$1+$2" ]]; }
wmctrl -i -r "$window" -e 0,10,10,-1,-1
wait_for at 10 10 || fail "wmctrl -e did not move the window: $(geometry)"
wmctrl -i -r "$window" -e 0,314,173,-1,-1
wait_for at 314 173 || fail "wmctrl -e did not move the window back: $(geometry)"
echo "ok: wmctrl -e moves the window"

# stays WHAT: after WHAT, once the window manager has had its say, the window is where it was.
# Openbox has acted on WHAT once it has caught up; what it did, the game answers (a refused
# state: back to its size and place), and openbox that answer. Once the window is back, openbox
# catching up once more brings whatever it still had to do before it is looked at again.
stays() {
  local now
  openbox_caught_up
  wait_for in_place
  openbox_caught_up
  now=$(geometry)
  [[ $now == "$placed" ]] || fail "$1 changed the window: $now, was $placed"
  xprop -id "$window" _NET_WM_STATE | grep -q 'FULLSCREEN\|MAXIMIZED' && fail "$1: the window stays in that state"
  kill -0 "$game_pid" 2>/dev/null || fail "$1 ended the game"
  echo "ok: $1: the window stays at $now"
}
in_place() { [[ $(geometry) == "$placed" ]] && ! xprop -id "$window" _NET_WM_STATE | grep -q 'FULLSCREEN\|MAXIMIZED'; }

# The button is held until openbox has seen the press and the drag: a window it lets move would
# have been moved by then. (Let go at once, it would be up again before openbox grabbed it.)
xdotool mousemove --window "$window" 200 200 keydown alt mousedown 1 mousemove_relative 10 10
openbox_caught_up
xdotool mousemove_relative 10 10 mousemove_relative 10 10 mousemove_relative 10 10 mousemove_relative 10 10
openbox_caught_up
xdotool mouseup 1 keyup alt
stays "Alt+drag"

wmctrl -i -r "$window" -b add,fullscreen
stays "fullscreen"

wmctrl -i -r "$window" -b add,maximized_vert,maximized_horz
stays "maximise"

kill "$game_pid"
wait "$game_pid" 2>/dev/null
game_pid=
