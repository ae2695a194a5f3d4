#!/usr/bin/env bash
# How soon the game lets go after "End": the time from the end of "m0wave" as the sound server
# played it to the game's exit, against a private PulseAudio daemon under Xvfb (the heard-whole
# case of tests/e2e/real_sound_server.sh, run RUNS times, which runs the game at the daemon's
# priority where it may). Target: at most 500 ms. The figure is an upper estimate: it includes
# the harness noticing the exit and its marker reaching the server, which grows with the
# machine's load.
#
#   bench/exit_after_cue.sh build/ui/tilemoor [RUNS]   (default 9)
set -euo pipefail
game=$(realpath "$1")
runs=${2:-9}
here=$(cd "$(dirname "$0")/.." && pwd)
out=$(mktemp -d "${TMPDIR:-/tmp}/tilemoor-exit.XXXXXX")
trap 'rm -rf "$out"' EXIT
results=()
for run in $(seq "$runs"); do
  if log=$(EXIT_WITHIN_MS=60000 bash "$here/tests/e2e/real_sound_server.sh" "$game" "$here/resources/sounds" "$out" heard-whole 2>&1); then
    ms=$(sed -n 's/^exit_after_ms //p' <<< "$log")
    results+=("$ms")
    echo "run $run: $ms ms (load $(cut -d' ' -f1 /proc/loadavg))"
  else
    echo "run $run failed:"; sed 's/^/  /' <<< "$log"
  fi
done
(( ${#results[@]} > 0 )) || { echo "no run succeeded" >&2; exit 1; }
printf '%s\n' "${results[@]}" | sort -n | awk -v target=500 '
  { v[NR] = $1 }
  END {
    median = (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2
    printf "exit after m0wave heard: median %d ms, max %d ms over %d runs (target <= %d ms: %s)\n",
           median, v[NR], NR, target, v[NR] <= target ? "met by every run" : "NOT met by every run"
  }'
