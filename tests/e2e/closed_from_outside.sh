#!/usr/bin/env bash
# Another client ends the game's window: destroyed (xdotool windowclose), the program ends quietly
# with status 0; its connection killed (xdotool windowkill), it ends with status 1 and one line of
# its own. Neither plays a cue: the audio captured after the opening cue holds no "End" cue.
#
#   closed_from_outside.sh GAME_BINARY SOUNDS_DIR
source "$(dirname "$0")/common.sh"
set +e  # a missing window is reported below, not ended on
game=$1
sounds=$2
start_xvfb || exit 1
mkdir -m 700 "$tmp/runtime"
end_cue=$(data_of "$sounds" M0WAVE 58 1672)
# The start of the opening cue: once it is in the capture, the window has been painted and the
# game is up and playing.
opening_cue=$(data_of "$sounds" WINWAVE 46 400)
captured() { [[ -f $1 && $(hex_bytes < "$1") == *"$opening_cue"* ]]; }

# ends_after HOW STATUS STDERR: HOW is the xdotool command; STDERR the whole of stderr expected.
ends_after() {
  local how=$1 want_status=$2 want_err=$3 window status err
  XDG_RUNTIME_DIR=$tmp/runtime TILEMOOR_AUDIO="file:$tmp/$how.raw" QT_QPA_PLATFORM=xcb \
    "$game" 2> "$tmp/$how.err" &
  game_pid=$!
  window=$(timeout "$WAIT_SECONDS" xdotool search --sync --onlyvisible --pid "$game_pid" | tail -n 1)
  [[ -n $window ]] || fail "$how: no window"
  wait_for captured "$tmp/$how.raw" || fail "$how: the opening cue was not played"
  xdotool "$how" "$window"
  wait_for gone "$game_pid" || fail "$how: the program lives on without its window"
  status=0
  wait "$game_pid" || status=$?
  game_pid=
  err=$(cat "$tmp/$how.err")
  [[ $status == "$want_status" ]] || fail "$how: exit status $status, expected $want_status (stderr: $err)"
  [[ $err == "$want_err" ]] || fail "$how: stderr is not '$want_err': $err"
  [[ $(hex_bytes < "$tmp/$how.raw") != *"$end_cue"* ]] || fail "$how: the End cue played"
  echo "ok: $how: status $status${err:+, \"$err\"}"
}

ends_after windowclose 0 ""
ends_after windowkill 1 "tilemoor: the connection to the display was lost"
