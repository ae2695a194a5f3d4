#!/usr/bin/env bash
# Started with stdin, stdout or stderr closed, and without audio (so that the game has its "no
# sound" line to write, and Qt its warning about XDG_RUNTIME_DIR), the game still opens its
# window and paints the opening board: nothing it writes can reach the display's connection.
set -uo pipefail
game=$1
fail() { echo "FAIL: $*" >&2; exit 1; }
source "$(dirname "$0")/xvfb.sh"
game_pid=
XVFB_PID=
shot=$(mktemp --suffix=.png)
cleanup() {
  rm -f "$shot"
  [[ -n $game_pid ]] && kill -9 "$game_pid" 2>/dev/null
  [[ -n $XVFB_PID ]] && kill "$XVFB_PID" 2>/dev/null
}
trap cleanup EXIT
start_xvfb || exit 1

for fd in 0 1 2; do
  # eval: the descriptor to close is a variable.
  eval "env -u XDG_RUNTIME_DIR SDL_AUDIODRIVER=no-such-driver QT_QPA_PLATFORM=xcb \"\$game\" $fd>&- &"
  game_pid=$!
  window=$(timeout 20 xdotool search --sync --onlyvisible --pid "$game_pid" | tail -n 1)
  [[ -n $window ]] || fail "descriptor $fd closed: no window"
  # The opening board: the grey gap right of the first square, the lime "1" inside it.
  painted=
  for _ in $(seq 50); do
    eval "$(xwininfo -id "$window" | awk '/Absolute upper-left X:/ {print "x=" $4} /Absolute upper-left Y:/ {print "y=" $4}')"
    import -window root "$shot" 2>/dev/null
    gap=$(convert "$shot" -format "%[hex:p{$((x + 98)),$((y + 50))}]" info: 2>/dev/null)
    lime=$(convert "$shot" -crop "90x90+$((x + 3))+$((y + 3))" +repage -fill black +opaque '#00FF00' -format '%[max]' info: 2>/dev/null)
    [[ $gap == 555555 && -n $lime && $lime != 0 ]] && { painted=1; break; }
    sleep 0.1
  done
  [[ -n $painted ]] || fail "descriptor $fd closed: the opening board is not painted"
  kill "$game_pid"
  wait "$game_pid" 2>/dev/null
  game_pid=
  echo "ok: descriptor $fd closed: window painted"
done
