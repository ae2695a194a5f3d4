#!/usr/bin/env bash
# Started with stdin, stdout or stderr closed, and without audio (so that the game has its "no
# sound" line to write, and Qt its warning about XDG_RUNTIME_DIR), the game still opens its
# window and paints the opening board: nothing it writes can reach the display's connection.
source "$(dirname "$0")/common.sh"
set +e  # a missing window is reported below; a game ended by SIGTERM is not a failure
game=$1
out=$tmp
start_xvfb || exit 1

for fd in 0 1 2; do
  # eval: the descriptor to close is a variable.
  eval "env -u XDG_RUNTIME_DIR TILEMOOR_AUDIO=no-such-output QT_QPA_PLATFORM=xcb \"\$game\" $fd>&- &"
  game_pid=$!
  window=$(timeout "$WAIT_SECONDS" xdotool search --sync --onlyvisible --pid "$game_pid" | tail -n 1)
  [[ -n $window ]] || fail "descriptor $fd closed: no window"
  # The opening board: the grey gap right of the first square, the lime "1" inside it.
  wait_for window_painted opening || fail "descriptor $fd closed: the opening board is not painted"
  kill "$game_pid"
  wait "$game_pid" 2>/dev/null
  game_pid=
  echo "ok: descriptor $fd closed: window painted"
done
