#!/usr/bin/env bash
# Ctrl+C (SIGINT) and SIGTERM from a terminal end the running game. That they do is checked
# here, not how soon: a wall-clock bound would fail a correct game on a busy machine.
source "$(dirname "$0")/common.sh"
set +e  # a game ended by a signal is not a failure
# Job control on, as in a terminal: otherwise background jobs start with SIGINT ignored.
set -m
game=$1
out=$2
mkdir -p "$out"
start_xvfb || exit 1

for signal in INT TERM; do
  TILEMOOR_AUDIO=none QT_QPA_PLATFORM=xcb "$game" 2>/dev/null &
  game_pid=$!
  timeout "$WAIT_SECONDS" xdotool search --sync --onlyvisible --pid "$game_pid" >/dev/null || fail "no window"
  kill -s "$signal" "$game_pid"
  wait_for gone "$game_pid" || fail "SIG$signal did not end the game"
  wait "$game_pid" 2>/dev/null
  game_pid=
  echo "ok: SIG$signal ends the game"
done
