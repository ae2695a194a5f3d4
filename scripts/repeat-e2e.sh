#!/usr/bin/env bash
# Runs the end-to-end tests (CTest label e2e) N times in a row while a parallel compile keeps
# every core busy, to bring out the failures that only a loaded machine shows.
#
#   scripts/repeat-e2e.sh N [BUILD_TREE]      (default tree: build; build-asan is where the
#                                             test command runs them)
#
# The tree must have been built (the install test needs all of it). The load is a scratch build
# of the committed sources (git archive HEAD), cleaned and built again and again with one job
# per core plus one, and stopped when this script ends. Each run's CTest output (ctest.log, and
# CTest's own LastTest.log) and the tests' out/ folder are kept in OUT/run-NN (OUT:
# REPEAT_E2E_OUT, default BUILD_TREE/repeat-e2e, emptied first). At the end every failure is
# listed with its run and folder; the exit status is 1 if any run failed. REPEAT_E2E_TESTS, a
# regular expression, runs only the end-to-end tests it matches (ctest -R).
set -euo pipefail
cd "$(dirname "$0")/.."
source=$PWD
runs=${1:?usage: scripts/repeat-e2e.sh N [BUILD_TREE]}
tree=$(realpath "${2:-build}")
out=${REPEAT_E2E_OUT:-$tree/repeat-e2e}
[[ -f $tree/CTestTestfile.cmake ]] || { echo "no CTest tree in $tree: configure and build it first" >&2; exit 2; }
rm -rf "$out"
mkdir -p "$out"
# A sanitizer tree needs the test command's suppressions of third-party leaks.
export LSAN_OPTIONS=${LSAN_OPTIONS:-suppressions=$source/scripts/lsan.supp:print_suppressions=0}

scratch=$(mktemp -d "${TMPDIR:-/tmp}/tilemoor-load.XXXXXX")
load_pid=
stop_load() {
  if [[ -n $load_pid ]]; then
    kill -- "-$load_pid" 2>/dev/null || true  # the load's own process group
    wait "$load_pid" 2>/dev/null || true
    load_pid=
  fi
  rm -rf "$scratch"
}
trap stop_load EXIT
trap 'exit 130' INT TERM

# The load, in a process group of its own so that it ends whole, compilers included.
git -C "$source" archive HEAD | tar -x -C "$scratch" --one-top-level=src
cmake -S "$scratch/src" -B "$scratch/build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo > "$scratch/configure.log" 2>&1 ||
  { cat "$scratch/configure.log" >&2; exit 2; }
jobs=$(($(nproc) + 1))
setsid bash -c 'while :; do
  cmake --build "$1" --target clean > /dev/null 2>&1
  cmake --build "$1" -j "$2" > /dev/null 2>&1
done' load "$scratch/build" "$jobs" &
load_pid=$!
echo "load: a scratch build with $jobs jobs, looping (process group $load_pid)"

failures=()
started=$SECONDS
for run in $(seq -f '%02g' "$runs"); do
  dir=$out/run-$run
  mkdir -p "$dir"
  rm -rf "$tree/tests/e2e/out" "$tree/Testing/Temporary/LastTestsFailed.log"
  status=0
  ctest --test-dir "$tree" -L e2e ${REPEAT_E2E_TESTS:+-R "$REPEAT_E2E_TESTS"} --output-on-failure > "$dir/ctest.log" 2>&1 ||
    status=$?
  cp "$tree/Testing/Temporary/LastTest.log" "$dir/" 2>/dev/null || true
  [[ -d $tree/tests/e2e/out ]] && cp -r "$tree/tests/e2e/out" "$dir/out"
  summary=$(grep -E 'tests passed|tests failed' "$dir/ctest.log" | tail -n 1)
  echo "run $run (load $(cut -d' ' -f1 /proc/loadavg), $((SECONDS - started)) s in): ${summary:-ctest status $status}"
  if ((status != 0)); then
    failed=$(sed 's/^[0-9]*://' "$tree/Testing/Temporary/LastTestsFailed.log" 2>/dev/null || true)
    [[ -n $failed ]] || failed="(ctest status $status: see ctest.log)"
    while read -r test; do failures+=("run $run: $test   ($dir)"); done <<< "$failed"
  fi
done

echo
echo "$runs runs of the end-to-end tests under load in $((SECONDS - started)) s; output in $out"
if ((${#failures[@]} == 0)); then
  echo "no failures"
  exit 0
fi
echo "failures (${#failures[@]}):"
printf '  %s\n' "${failures[@]}"
exit 1
