#!/usr/bin/env bash
# End-to-end: the board in the tab chain, by what the real accessibility bus shows. The bus is
# switched on (as another program may leave it), and then:
#
#   no-screen-reader   nothing on the bus follows the focus. The game is the one every player
#                      knows: Tab from "Start" goes to "End", the board takes no focus and its
#                      pixels stay as they were, and Enter there presses "End".
#   comes-and-goes     a client that listens for focus changes (as a screen reader does) joins
#                      the bus while the game runs: Tab reaches the board and its focus frame
#                      shows; the client leaves: the frame goes, the board as it was.
#
#   tab_chain.sh GAME_BINARY OUTPUT_DIR CASE
#
# A private Xvfb, session bus and accessibility bus, in a throw-away home and runtime folder;
# everything is stopped again however the test ends.
source "$(dirname "$0")/common.sh"
source "$here/accessibility_bus.sh"

if [[ $1 != --inside ]]; then
  game=$1 out=$2 case=$3
  mkdir -p "$out"
  out=$(cd "$out" && pwd)
  rm -f "$out"/*.png
  again_in_private_session "$0" "$game" "$out" "$case"
fi

# Inside the private session bus.
game=$2 out=$3 case=$4
start_accessibility_bus
# Switched on, as a program that wants the bus leaves it; nothing on it listens for anything.
dbus-send --session --print-reply --dest=org.a11y.Bus /org/a11y/bus org.freedesktop.DBus.Properties.Set \
  string:org.a11y.Status string:IsEnabled variant:boolean:true > /dev/null
address=$(accessibility_bus_address)

TILEMOOR_AUDIO=none QT_QPA_PLATFORM=xcb "$game" 2> "$out/stderr.txt" &
game_pid=$!
window=$(timeout "$WAIT_SECONDS" xdotool search --sync --onlyvisible --pid "$game_pid" | tail -n 1) || true
[[ -n $window ]] || fail "no window"
window_geometry

# The game has seen the bus: it is one of the applications on the registry's desktop.
on_the_bus() {
  dbus-send --bus="$address" --print-reply --dest=org.a11y.atspi.Registry /org/a11y/atspi/accessible/root \
    org.freedesktop.DBus.Properties.Get string:org.a11y.atspi.Accessible string:ChildCount 2>/dev/null |
    grep -Eq 'int32 [1-9]'
}
wait_for on_the_bus || fail "the game never joined the accessibility bus"

xdotool windowfocus --sync "$window"
has_focus() { [[ $(xdotool getwindowfocus 2>/dev/null) == "$window" ]]; }
wait_for has_focus || fail "the window never got the focus"
shot_until opening painted || fail "the opening board was not painted"

# A shot differs from BEFORE anywhere in the window.
window_changed_from() { ! cmp -s <(convert "$out/$1.png" rgb:-) <(convert "$out/$2.png" rgb:-); }

case $case in
  no-screen-reader)
    # Tab draws a focus frame, on "End" as it should be, or on the board; the board's pixels
    # are compared once the window has changed.
    xdotool key Tab
    shot_until tabbed window_changed_from opening || fail "Tab from Start changed nothing in the window"
    same_board opening tabbed || fail "Tab from Start changed the board's pixels (see $out/tabbed.png)"

    # The focus is on "End": Enter presses it, and the game ends.
    xdotool key Return
    wait_for gone "$game_pid" || fail "Enter after one Tab from Start did not press End"
    status=0
    wait "$game_pid" || status=$?
    game_pid=
    [[ $status == 0 ]] || fail "the game exited with status $status: $(cat "$out/stderr.txt")"
    echo "PASS: with the accessibility bus on and no screen reader, Tab from Start reaches End; the board is untouched"
    ;;
  comes-and-goes)
    /usr/bin/python3 -c '
import pyatspi
pyatspi.Registry.registerEventListener(lambda event: None, "object:state-changed:focused")
pyatspi.Registry.start()
' &
    follower=$!
    on_exit stop follower
    # The game learns of the newcomer from the registry a moment after it registers; until
    # then Tab only goes between the buttons. Each try is one more Tab.
    tab_reaches_board() { xdotool key Tab && shot framed && ! same_board opening framed; }
    wait_for tab_reaches_board || fail "Tab never reached the board with a focus follower on the bus"
    stop follower
    shot_until unframed same_board opening || fail "the board kept its focus frame after the follower left"
    echo "PASS: the board joins the tab chain when a focus follower comes, and leaves it when it goes"
    ;;
  *) fail "no such case: $case" ;;
esac
