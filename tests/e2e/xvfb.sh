# Sourced by the end-to-end scripts: start_xvfb [SCREEN] starts a private Xvfb (one screen,
# SCREEN as WIDTHxHEIGHTxDEPTH, 1024x768x24 unless told), exports DISPLAY and sets XVFB_PID;
# stop_xvfb ends it again. The server takes the first free display number itself and writes it
# on -displayfd once it accepts connections, so no number is guessed and no other server's
# display is ever taken for ours. -noreset: it does not reset, refusing connections meanwhile,
# each time its last client leaves.
start_xvfb() {
  local dir number
  dir=$(mktemp -d "${TMPDIR:-/tmp}/tilemoor-xvfb.XXXXXX") || return 1
  mkfifo "$dir/display"
  Xvfb -displayfd 3 -noreset -screen 0 "${1:-1024x768x24}" -nolisten tcp \
    3> "$dir/display" > /dev/null 2> "$dir/log" &
  XVFB_PID=$!
  # Ends with the number, or empty when the server gave up before writing it.
  read -r -t "${WAIT_SECONDS:-30}" number < "$dir/display" || true
  if [[ ! $number =~ ^[0-9]+$ ]]; then
    echo "FAIL: Xvfb did not start: $(tail -n 5 "$dir/log")" >&2
    stop_xvfb
    rm -rf "$dir"
    return 1
  fi
  rm -rf "$dir"
  export DISPLAY=":$number"
}
stop_xvfb() {
  if [[ -n ${XVFB_PID:-} ]]; then
    kill "$XVFB_PID" 2>/dev/null
    wait "$XVFB_PID" 2>/dev/null
    XVFB_PID=
  fi
  return 0
}
