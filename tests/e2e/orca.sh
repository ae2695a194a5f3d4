#!/usr/bin/env bash
# End-to-end with the real Orca screen reader: the game on a private Xvfb display under openbox,
# a private session bus with its own accessibility bus, a private speech-dispatcher whose only
# voice writes each utterance as one line to OUTPUT_DIR/spoken.txt (no audio device), and Orca
# speaking through it. SCENARIO is a bash file sourced once all of that runs; it starts Orca and
# the program it plays (start_orca, start_game, in the order it needs) and drives them with the
# helpers of orca_speech.sh (press, spoken_mark, wait_spoken).
#
#   orca.sh PROGRAM OUTPUT_DIR SCENARIO [ARGS...]
#
# PROGRAM is what start_game starts (the game, or any program the scenario means); ARGS are left
# in "$@" for the scenario. OUTPUT_DIR gets spoken.txt, Orca's debug log (orca-debug.txt), the
# program's stderr and speech-dispatcher's logs. Everything runs in a throw-away home, runtime
# and settings folder, and everything started here is stopped again however the scenario ends.
source "$(dirname "$0")/common.sh"

if [[ $1 != --inside ]]; then
  program=$1 out=$2 scenario=$3
  shift 3
  mkdir -p "$out"
  out=$(cd "$out" && pwd)
  scenario=$(cd "$(dirname "$scenario")" && pwd)/$(basename "$scenario")
  rm -rf "$out"/spoken.txt "$out"/orca-debug.txt "$out"/speechd "$out"/*.png
  start_xvfb || exit 1
  mkdir -m 700 "$tmp/home" "$tmp/runtime"
  HOME="$tmp/home" XDG_RUNTIME_DIR="$tmp/runtime" XDG_CONFIG_HOME="$tmp/home/config" \
    XDG_DATA_HOME="$tmp/home/data" XDG_CACHE_HOME="$tmp/home/cache" GSETTINGS_BACKEND=memory \
    dbus-run-session -- bash "$0" --inside "$program" "$out" "$scenario" "$@"
  exit
fi

# Inside the private session bus.
program=$2 out=$3 scenario=$4
shift 4
source "$here/orca_speech.sh"

start_openbox
start_accessibility_bus
start_speech_dispatcher
source "$scenario"
