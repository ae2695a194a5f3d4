#!/usr/bin/env bash
# Installs what is missing (test tools too), builds with warnings as errors and runs every test,
# the quick ones first, so that a broken unit test ends the run within minutes:
#
#   1. the main tree (build/, Release with Debian's hardening flags, as the package is built):
#      built, then its unit tests;
#   2. the sanitizer tree (build-asan/, AddressSanitizer, LeakSanitizer and
#      UndefinedBehaviorSanitizer): built, then its unit tests and the end-to-end tests (label
#      e2e, but the cue soaks, label soak), which run the real program there, once per run, so
#      that a memory error or a leak anywhere on a player's path fails the run;
#   3. side by side with 1 and 2: the Debian source package, made twice, and its binary
#      packages, built twice from the .dsc alone in a fresh root of its build dependencies as
#      Debian's build daemons build them, and compared (scripts/check-reproducible.sh), checked
#      with lintian, unpacked and started; then a bounded fuzzing run of the cue reader (build-fuzz/, TILEMOOR_FUZZ_SECONDS, default 60)
#      beside the end-to-end tests.
#
# Any sanitizer report fails the run. Each phase prints when it starts, and the run ends with
# the wall time of each phase (also when it fails); the side jobs' output is in build-logs/ and
# is printed when one fails.
#
# How long, and how many packages it installs on a fresh machine: see the README ("On a fresh
# Debian 12 machine"), measured the way CI runs it (scripts/fresh-root.sh --cores 2).
#
#   scripts/test.sh [--help]     (--help prints this and runs nothing)
set -euo pipefail
case ${1:-} in
  -h|--help) sed -n '2,/^set -euo/{/^set -euo/d;s/^# \{0,1\}//;p}' "$0"; exit 0 ;;
  '') ;;
  *) echo "scripts/test.sh takes no arguments but --help" >&2; exit 2 ;;
esac
cd "$(dirname "$0")/.."
source scripts/release-tree.sh

started=$SECONDS
# Each phase's name and when it started, for the times printed at the end.
phase_names=() phase_starts=()
phase() {
  printf '\n== %s (at %d s)\n' "$1" $((SECONDS - started))
  phase_names+=("$1")
  phase_starts+=($((SECONDS - started)))
}
phase_times() {
  local i end
  ((${#phase_names[@]} > 0)) || return 0
  echo
  echo "== Phase times (wall, s)"
  for i in "${!phase_names[@]}"; do
    end=${phase_starts[i + 1]:-$((SECONDS - started))}
    printf '%6d  %s\n' $((end - phase_starts[i])) "${phase_names[i]}"
  done
  printf '%6d  %s\n' $((SECONDS - started)) "in all"
}
logs=$PWD/build-logs
rm -rf "$logs"
mkdir -p "$logs"

# A side job runs in the background with its output in build-logs/NAME.log; finish NAME waits
# for it and fails the run, showing its output, if it failed.
declare -A side_jobs
side_job() {
  local name=$1
  shift
  set -m  # its own process group, so that all of it can be stopped
  (trap "echo \$((SECONDS - $SECONDS)) > '$logs/$name.seconds'" EXIT; "$@") > "$logs/$name.log" 2>&1 &
  side_jobs[$name]=$!
  set +m
}
finish() {
  local name=$1 status=0
  wait "${side_jobs[$name]}" || status=$?
  unset "side_jobs[$name]"
  if [[ $status -ne 0 ]]; then
    cat "$logs/$name.log"
    echo "FAIL: $name (exit $status, output above and in $logs/$name.log)" >&2
    exit "$status"
  fi
  echo "$name: passed in $(cat "$logs/$name.seconds") s ($(tail -n 1 "$logs/$name.log"))"
}
stop_side_jobs() {
  local pid
  for pid in "${side_jobs[@]}"; do kill -- "-$pid" 2>/dev/null || true; done
  wait 2>/dev/null || true
}
trap 'stop_side_jobs; phase_times' EXIT

phase "Installing what is missing"
scripts/install-deps.sh --test

# The source and binary packages, each made twice and compared byte for byte, the binary ones
# built from the .dsc in roots of its build dependencies only (scripts/check-reproducible.sh);
# then lintian, unpacked and started under Xvfb, its AppStream component composed with its icon.
# It starts first: its builds are the longest chain, and it needs nothing of the trees.
package() {
  local changes
  changes=$(scripts/check-reproducible.sh)
  bash tests/e2e/package_check.sh "$changes" "$(dirname "$changes")"/tilemoor_*.dsc
}
side_job package package

phase "Main tree: build"
configure_release_tree build -DTILEMOOR_WERROR=ON
cmake --build build

phase "Main tree: unit tests"
ctest --test-dir build --output-on-failure -j2 -LE e2e


# The sanitizer tree skips the benchmarks; test discovery runs the test programs at build time,
# so the options hold for the build as well. Reports also go to files, so that one from a process
# whose exit status nobody checks (a child of a test, a discovery run) still fails the run.
reports="$PWD/build-asan/sanitizer-reports"
rm -rf "$reports"
mkdir -p "$reports"
sanitizer_reports() {
  if compgen -G "$reports/*" >/dev/null; then
    cat "$reports"/*
    echo "FAIL: sanitizer reports above (kept in $reports)" >&2
    exit 1
  fi
}
# sanitizer_ctest ARGS...: the sanitizer tree's tests; their sanitizer reports are shown also when
# a test failed, since a report is often why (a leak ends a program with status 1).
sanitizer_ctest() {
  local status=0
  ctest --test-dir build-asan --output-on-failure -j2 "$@" || status=$?
  sanitizer_reports
  return "$status"
}
export ASAN_OPTIONS="detect_leaks=1:halt_on_error=1:log_path=$reports/asan"
export LSAN_OPTIONS="suppressions=$PWD/scripts/lsan.supp:print_suppressions=0"
export UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1:log_path=$reports/ubsan"

phase "Sanitizer tree: build"
cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTILEMOOR_WERROR=ON \
  -DTILEMOOR_SANITIZE=ON -DTILEMOOR_BENCH=OFF >/dev/null
cmake --build build-asan
sanitizer_reports

phase "Sanitizer tree: unit tests"
sanitizer_ctest -LE e2e

phase "Debian package"
finish package

# The fuzzer keeps one core busy for its minute; the end-to-end tests mostly wait on the
# programs they drive.
side_job fuzz tests/fuzz/run.sh
phase "Sanitizer tree: end-to-end tests (fuzzing beside them)"
sanitizer_ctest -L e2e -LE soak
finish fuzz

echo
echo "== All passed in $((SECONDS - started)) s"
