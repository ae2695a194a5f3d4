# Sourced first by every end-to-end script: the shell options (a script that reads exit statuses
# itself turns -e off again), fail, the shared helpers (wait.sh, xvfb.sh, board.sh, cues.sh),
# $here (this folder) and $tmp (a scratch folder of the script's own). One EXIT trap stops what
# the script started and keeps its exit status: the game ($game_pid, killed), then each command
# given to `on_exit COMMAND [ARGS...]`, the last one given first, then the private Xvfb
# (start_xvfb); $tmp goes last.
#
#   stop VAR   ends the process whose id VAR holds (SIGTERM; SIGKILL if it outlives WAIT_SECONDS),
#              waits for it and empties VAR: `on_exit stop wm_pid` stops whatever runs then.
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
source "$here/wait.sh"
source "$here/xvfb.sh"
source "$here/board.sh"
source "$here/cues.sh"

fail() { echo "FAIL: $*" >&2; exit 1; }

stop() {
  local pid=${!1}
  if [[ -n $pid ]]; then
    kill "$pid" 2>/dev/null || true
    wait_for gone "$pid" || kill -9 "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
  fi
  printf -v "$1" ''
}

game_pid=
XVFB_PID=
tmp=$(mktemp -d)
exit_commands=()
on_exit() {
  local command
  printf -v command '%q ' "$@"
  exit_commands+=("$command")
}
stop_everything() {
  local status=$? i
  set +e
  [[ -n $game_pid ]] && kill -9 "$game_pid" 2>/dev/null && wait "$game_pid" 2>/dev/null
  for ((i = ${#exit_commands[@]} - 1; i >= 0; i--)); do eval "${exit_commands[i]}"; done
  stop_xvfb
  rm -rf "$tmp"
  exit "$status"
}
trap stop_everything EXIT
# Ended from outside (a CTest timeout): the EXIT trap still stops everything.
trap 'exit 143' TERM
trap 'exit 130' INT
