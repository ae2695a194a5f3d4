#!/usr/bin/env bash
# Without any display the game says so in one line on stderr and exits with status 1: no core
# dump, no abort. Both when no display is named and when the named one cannot be reached.
source "$(dirname "$0")/common.sh"
set +e  # the game's exit status is read below
game=$1

check() {
  local what=$1; shift
  local err status
  err=$(env -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM "$@" TILEMOOR_AUDIO=none "$game" 2>&1 >/dev/null)
  status=$?
  [[ $status == 1 ]] || fail "$what: exit status $status, expected 1"
  [[ $(printf '%s\n' "$err" | wc -l) == 1 && -n $err ]] || fail "$what: stderr is not one line: $err"
  [[ $err == *display* ]] || fail "$what: stderr does not say what is missing: $err"
  echo "ok: $what: $err"
}

check "no display named" -u DISPLAY
check "display unreachable" DISPLAY=:987
