#!/usr/bin/env bash
# The cues on each kind of sound server a player may run (tests/e2e/pulse.sh starts a private one
# of each): server_rounds plays ROUNDS rounds - a quiet that lets the device go, a cue, and the
# closing cue waited for as "End" does - and this sums them up per server: the start delay of the
# first cue after the quiet (target: at most 50 ms), how long the closing cue held the caller
# (its length is 209 ms; the cap is 300 ms more), how many waits reached the cap (goal: none), and
# the start delay of the opening cue, the first on a stream new to the server.
#
#   bench/sound_servers.sh BUILD_TREE [ROUNDS] [SERVER...]
#       (default 20 rounds; servers pulse-norewinds, pulse and pipewire)
set -uo pipefail
tree=$(realpath "$1")
rounds=${2:-20}
shift 2 2>/dev/null || shift $#
servers=("$@")
(( ${#servers[@]} )) || servers=(pulse-norewinds pulse pipewire)
here=$(cd "$(dirname "$0")/.." && pwd)
printf '%-16s %28s %28s %12s %12s\n' server "start delay ms (median/max)" "End held ms (median/max)" "at the cap" "opening ms"
for server in "${servers[@]}"; do
  log=$(TILEMOOR_TEST_SERVER=$server bash "$here/tests/e2e/pulse.sh" "$tree/bench/server_rounds" "$rounds" 2>&1)
  if [[ $? != 0 ]]; then
    echo "$server: failed:"; sed 's/^/  /' <<< "$log"
    continue
  fi
  [[ -n ${VERBOSE:-} ]] && sed "s/^/$server: /" <<< "$log" >&2
  awk -v server="$server" '
    function median(a, n,   i, j, t) {
      for (i = 1; i <= n; i++) for (j = i + 1; j <= n; j++) if (a[j] < a[i]) { t = a[i]; a[i] = a[j]; a[j] = t }
      return (n % 2) ? a[(n + 1) / 2] : (a[n / 2] + a[n / 2 + 1]) / 2
    }
    /^opening/ { opening = $NF == "ms" ? $(NF - 1) : "?" }
    $1 ~ /^[0-9]+$/ { n++; d[n] = $2; h[n] = $3; capped += $4; if ($2 > dmax) dmax = $2; if ($3 > hmax) hmax = $3 }
    END {
      printf "%-16s %19.1f / %6.1f %19.1f / %6.1f %6d of %d %12s\n", server, median(d, n), dmax, median(h, n), hmax, capped, n, opening
    }' <<< "$log"
done
