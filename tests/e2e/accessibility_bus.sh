# Sourced by the end-to-end scripts that run inside a private session bus (dbus-run-session) and
# need its accessibility bus. Expects common.sh.
#
#   again_in_private_session SCRIPT ARGS...
#                              on a private Xvfb, runs `bash SCRIPT --inside ARGS...` under a
#                              private session bus, in a throw-away home and runtime folder, and
#                              ends the script with its status; SCRIPT's second run takes the
#                              other branch on --inside
#   start_accessibility_bus    the AT-SPI bus launcher; returns once the bus answers, and stops
#                              it again as the script ends
#   accessibility_bus_address  prints the bus's address, as its launcher gives it out

again_in_private_session() {
  local script=$1
  shift
  start_xvfb || exit 1
  mkdir -m 700 "$tmp/home" "$tmp/runtime"
  local status=0
  HOME="$tmp/home" XDG_RUNTIME_DIR="$tmp/runtime" GSETTINGS_BACKEND=memory \
    dbus-run-session -- bash "$script" --inside "$@" || status=$?
  exit "$status"
}

start_accessibility_bus() {
  /usr/libexec/at-spi-bus-launcher --launch-immediately &
  launcher=$!
  on_exit stop launcher
  wait_for accessibility_bus_answers || fail "the accessibility bus did not come up"
}
# Asked of the session bus, which does not start a launcher of its own for a name nobody owns.
accessibility_bus_answers() {
  dbus-send --session --print-reply --dest=org.freedesktop.DBus /org/freedesktop/DBus \
    org.freedesktop.DBus.NameHasOwner string:org.a11y.Bus 2>/dev/null | grep -q 'boolean true'
}
accessibility_bus_address() {
  dbus-send --session --print-reply --dest=org.a11y.Bus /org/a11y/bus org.a11y.Bus.GetAddress |
    sed -n 's/^ *string "\(.*\)"$/\1/p'
}
