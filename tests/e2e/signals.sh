#!/usr/bin/env bash
# Ctrl+C (SIGINT) and SIGTERM from a terminal end the running game. That they do is checked
# here, not how soon: a wall-clock bound would fail a correct game on a busy machine.
set -uo pipefail
# Job control on, as in a terminal: otherwise background jobs start with SIGINT ignored.
set -m
game=$1
out=$2
mkdir -p "$out"
fail() { echo "FAIL: $*" >&2; exit 1; }
source "$(dirname "$0")/wait.sh"
source "$(dirname "$0")/xvfb.sh"
pid=
XVFB_PID=
cleanup() {
  [[ -n $pid ]] && kill -9 "$pid" 2>/dev/null && wait "$pid" 2>/dev/null
  stop_xvfb
}
trap cleanup EXIT
start_xvfb || exit 1

for signal in INT TERM; do
  TILEMOOR_AUDIO=none QT_QPA_PLATFORM=xcb "$game" 2>/dev/null &
  pid=$!
  timeout "$WAIT_SECONDS" xdotool search --sync --onlyvisible --pid "$pid" >/dev/null || fail "no window"
  kill -s "$signal" "$pid"
  wait_for gone "$pid" || fail "SIG$signal did not end the game"
  wait "$pid" 2>/dev/null
  pid=
  echo "ok: SIG$signal ends the game"
done
