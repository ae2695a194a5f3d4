#!/usr/bin/env bash
# How soon the game lets go after "End": the time from the end of "m0wave" as the sound server
# played it to the game's exit, against a private sound server under Xvfb (the heard-whole case
# of tests/e2e/real_sound_server.sh, run RUNS times, which runs the game at the server's priority
# where it may), on each server chosen: pulse-norewinds, pulse (PulseAudio's rewinding null
# sink), pipewire (see tests/e2e/pulse.sh); all three unless told. Target: at most 500 ms. The
# figure is an upper estimate: it includes the harness noticing the exit and its marker reaching
# the server, which grows with the machine's load. Also printed: from the click on "End" to the
# exit, as the harness saw it.
#
#   bench/exit_after_cue.sh build/ui/tilemoor [RUNS] [SERVER...]   (default 9 runs)
#
# With --early first, "Start" and "End" are pressed during the opening cue instead, with no stream
# of the harness playing (the end-during-opening case): printed per server are the times from the
# click on "End" to the exit (target 209 to 500 ms) and in how many runs the case passed: "End"'s
# cue heard whole, or on PulseAudio's rewinding sink given up at its length with nothing of it heard
# (why: HACKING.md, "What the sound servers do").
set -euo pipefail
early=
[[ ${1:-} == --early ]] && { early=1; shift; }
game=$(realpath "$1")
runs=${2:-$([[ -n $early ]] && echo 20 || echo 9)}
shift 2 2>/dev/null || shift $#
servers=("$@")
(( ${#servers[@]} )) || servers=(pulse-norewinds pulse pipewire)
here=$(cd "$(dirname "$0")/.." && pwd)
out=$(mktemp -d "${TMPDIR:-/tmp}/tilemoor-exit.XXXXXX")
trap 'rm -rf "$out"' EXIT
if [[ -n $early ]]; then
  for server in "${servers[@]}"; do
    clicks=() passed=0
    for run in $(seq "$runs"); do
      log=$(TILEMOOR_TEST_SERVER=$server bash "$here/tests/e2e/real_sound_server.sh" "$game" "$here/resources/sounds" \
              "$out" end-during-opening 2>&1) && passed=$((passed + 1))
      click=$(sed -n 's/^from the click on End to the exit: \([0-9]*\) ms$/\1/p' <<< "$log")
      [[ -n $click ]] || { echo "$server run $run failed:"; sed 's/^/  /' <<< "$log"; continue; }
      clicks+=("$click")
    done
    printf '%s: click to exit (ms): %s; the case passed in %d of %d runs\n' "$server" \
      "$(printf '%s\n' "${clicks[@]}" | sort -n | tr '\n' ' ')" "$passed" "$runs"
  done
  exit 0
fi
summary=()
for server in "${servers[@]}"; do
  results=() clicks=()
  for run in $(seq "$runs"); do
    if log=$(TILEMOOR_TEST_SERVER=$server EXIT_WITHIN_MS=60000 \
             bash "$here/tests/e2e/real_sound_server.sh" "$game" "$here/resources/sounds" "$out" heard-whole 2>&1); then
      ms=$(sed -n 's/^exit_after_ms //p' <<< "$log")
      click=$(sed -n 's/^from the click on End to the exit: \([0-9]*\) ms$/\1/p' <<< "$log")
      results+=("$ms") clicks+=("$click")
      echo "$server run $run: $ms ms after m0wave, $click ms after the click (load $(cut -d' ' -f1 /proc/loadavg))"
    else
      echo "$server run $run failed:"; sed 's/^/  /' <<< "$log"
    fi
  done
  if (( ${#results[@]} == 0 )); then
    summary+=("$server: no run succeeded")
    continue
  fi
  summary+=("$(paste -d' ' <(printf '%s\n' "${results[@]}") <(printf '%s\n' "${clicks[@]}") | awk -v server="$server" -v target=500 '
    function median(a, n,   i, j, t) {
      for (i = 1; i <= n; i++) for (j = i + 1; j <= n; j++) if (a[j] < a[i]) { t = a[i]; a[i] = a[j]; a[j] = t }
      return (n % 2) ? a[(n + 1) / 2] : (a[n / 2] + a[n / 2 + 1]) / 2
    }
    { n++; e[n] = $1; c[n] = $2; if ($1 > emax) emax = $1; if ($2 > cmax) cmax = $2 }
    END {
      printf "%s: exit after m0wave heard: median %d ms, max %d ms; after the click: median %d ms, max %d ms; %d runs (target <= %d ms: %s)",
             server, median(e, n), emax, median(c, n), cmax, n, target, emax <= target ? "met by every run" : "NOT met by every run"
    }')")
done
printf '%s\n' "${summary[@]}"
