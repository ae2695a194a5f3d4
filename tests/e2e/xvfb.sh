# Sourced by the end-to-end scripts: start_xvfb starts a private Xvfb, waits until it takes
# connections, and exports DISPLAY; XVFB_PID is its process. Display numbers are picked at random
# from a high range and tried until one is free, so parallel runs do not meet.
start_xvfb() {
  local attempt n
  for attempt in $(seq 20); do
    n=$((RANDOM % 800 + 100))
    Xvfb ":$n" -screen 0 1024x768x24 -nolisten tcp 2>/dev/null &
    XVFB_PID=$!
    for _ in $(seq 100); do
      kill -0 "$XVFB_PID" 2>/dev/null || break
      if xdpyinfo -display ":$n" >/dev/null 2>&1; then
        export DISPLAY=":$n"
        return 0
      fi
      sleep 0.05
    done
    kill "$XVFB_PID" 2>/dev/null
    wait "$XVFB_PID" 2>/dev/null
  done
  echo "FAIL: no Xvfb display could be started" >&2
  return 1
}
