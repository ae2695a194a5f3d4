#!/usr/bin/env bash
# Started with stdin, stdout or stderr closed, and without audio (so that the game has its "no
# sound" line to write, and Qt its warning about XDG_RUNTIME_DIR), the game still opens its
# window and paints the opening board: nothing it writes can reach the display's connection.
set -uo pipefail
game=$1
fail() { echo "FAIL: $*" >&2; exit 1; }
source "$(dirname "$0")/xvfb.sh"
source "$(dirname "$0")/board.sh"
game_pid=
XVFB_PID=
out=$(mktemp -d)
cleanup() {
  rm -rf "$out"
  [[ -n $game_pid ]] && kill -9 "$game_pid" 2>/dev/null
  [[ -n $XVFB_PID ]] && kill "$XVFB_PID" 2>/dev/null
}
trap cleanup EXIT
start_xvfb || exit 1

for fd in 0 1 2; do
  # eval: the descriptor to close is a variable.
  eval "env -u XDG_RUNTIME_DIR TILEMOOR_AUDIO=no-such-output QT_QPA_PLATFORM=xcb \"\$game\" $fd>&- &"
  game_pid=$!
  window=$(timeout 20 xdotool search --sync --onlyvisible --pid "$game_pid" | tail -n 1)
  [[ -n $window ]] || fail "descriptor $fd closed: no window"
  # The opening board: the grey gap right of the first square, the lime "1" inside it.
  painted=
  for _ in $(seq 50); do
    window_geometry
    shot opening 2>/dev/null
    gap=$(pixel opening 98 50 2>/dev/null)
    lime=$(convert "$out/opening.png" -crop 90x90+3+3 +repage -fill black +opaque '#00FF00' -format '%[max]' info: 2>/dev/null)
    [[ $gap == 555555 && -n $lime && $lime != 0 ]] && { painted=1; break; }
    sleep 0.1
  done
  [[ -n $painted ]] || fail "descriptor $fd closed: the opening board is not painted"
  kill "$game_pid"
  wait "$game_pid" 2>/dev/null
  game_pid=
  echo "ok: descriptor $fd closed: window painted"
done
