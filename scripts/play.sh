#!/usr/bin/env bash
# Installs what is missing (scripts/install-deps.sh), builds a Release build in build-release/
# and starts the game. One line a step; the build's own output goes to build-release/build.log,
# shown if the build fails.
#
#   scripts/play.sh           install, build and play
#   scripts/play.sh --help    prints this and does nothing else
#
# Installing needs root or sudo; without either it installs nothing, prints the apt-get command
# to run as root, and exits with status 3 (see scripts/install-deps.sh --help).
set -euo pipefail
case ${1:-} in
  -h|--help) sed -n '2,/^set -euo/{/^set -euo/d;s/^# \{0,1\}//;p}' "$0"; exit 0 ;;
  '') ;;
  *) echo "scripts/play.sh takes no arguments but --help" >&2; exit 2 ;;
esac
cd "$(dirname "$0")/.."
me=play.sh

scripts/install-deps.sh
# run WHAT COMMAND...: one line for the step; the command's output goes to the build log.
mkdir -p build-release
log=$PWD/build-release/build.log
: > "$log"
run() {
  local what=$1 status=0
  shift
  echo "$me: $what"
  "$@" >> "$log" 2>&1 || status=$?
  if [[ $status -ne 0 ]]; then
    tail -n 30 "$log" | sed 's/^/  /' >&2
    echo "$me: that failed (exit status $status); the whole output is in $log" >&2
    exit 1
  fi
}
run "configuring build-release/" \
  cmake -S . -B build-release -G Ninja -DCMAKE_BUILD_TYPE=Release -DTILEMOOR_TESTS=OFF -DTILEMOOR_BENCH=OFF
run "building build-release/" cmake --build build-release
echo "$me: starting build-release/ui/tilemoor"
exec build-release/ui/tilemoor
