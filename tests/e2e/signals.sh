#!/usr/bin/env bash
# Ctrl+C (SIGINT) and SIGTERM from a terminal end the running game promptly.
set -uo pipefail
# Job control on, as in a terminal: otherwise background jobs start with SIGINT ignored.
set -m
game=$1
out=$2
mkdir -p "$out"
fail() { echo "FAIL: $*" >&2; exit 1; }
source "$(dirname "$0")/xvfb.sh"
start_xvfb || exit 1
trap 'kill $XVFB_PID 2>/dev/null' EXIT

for signal in INT TERM; do
  TILEMOOR_AUDIO=none QT_QPA_PLATFORM=xcb "$game" 2>/dev/null &
  pid=$!
  xdotool search --sync --onlyvisible --pid "$pid" >/dev/null || fail "no window"
  kill -s "$signal" "$pid"
  for _ in $(seq 40); do kill -0 "$pid" 2>/dev/null || break; sleep 0.05; done
  if kill -0 "$pid" 2>/dev/null; then
    kill -9 "$pid"
    fail "SIG$signal did not end the game within 2 s"
  fi
  wait "$pid" 2>/dev/null
  echo "ok: SIG$signal ends the game"
done
