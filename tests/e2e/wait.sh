# Sourced by the end-to-end scripts: wait for a condition, never for a while.
#
#   wait_for COMMAND...  runs COMMAND until it succeeds. Gives up (status 1) once WAIT_SECONDS
#                        (default 30) have passed: only a hang takes that long, a slow machine not.
#   gone PID             true once process PID has ended: `wait_for gone "$pid"`.
#
# WAIT_POLL (default 0.05) is how often COMMAND is tried.
WAIT_SECONDS=${WAIT_SECONDS:-30}
wait_for() {
  local deadline=$((SECONDS + WAIT_SECONDS))
  until "$@"; do
    ((SECONDS < deadline)) || return 1
    sleep "${WAIT_POLL:-0.05}"
  done
}
gone() { ! kill -0 "$1" 2>/dev/null; }
