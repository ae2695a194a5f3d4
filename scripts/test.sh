#!/usr/bin/env bash
# Installs what is missing (test tools too), builds with warnings as errors and runs every test:
# the main tree (build), the Debian package (build-package, scripts/package.sh), the same tests
# under AddressSanitizer, LeakSanitizer and UndefinedBehaviorSanitizer (build-asan), and a
# bounded fuzzing run of the cue reader (build-fuzz, TILEMOOR_FUZZ_SECONDS, default 60). Any
# sanitizer report fails the run.
# The last lines are the main tree's CTest summary.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install-deps.sh --test

cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTILEMOOR_WERROR=ON >/dev/null
cmake --build build

# The Debian package from a Release tree (build-package, warnings as errors): lintian, unpacked
# and started under Xvfb, and its AppStream component composed with its icon.
deb=$(scripts/package.sh -DTILEMOOR_WERROR=ON)
bash tests/e2e/package_check.sh "$deb"

tests/fuzz/run.sh

# The sanitizer tree skips the benchmarks; test discovery runs the test programs at build time,
# so the options hold for the build as well. Reports also go to files, so that one from a process
# whose exit status nobody checks (a child of a test, a discovery run) still fails the run.
(
  reports="$PWD/build-asan/sanitizer-reports"
  rm -rf "$reports"
  mkdir -p "$reports"
  export ASAN_OPTIONS="detect_leaks=1:halt_on_error=1:log_path=$reports/asan"
  export LSAN_OPTIONS="suppressions=$PWD/scripts/lsan.supp:print_suppressions=0"
  export UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1:log_path=$reports/ubsan"
  cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTILEMOOR_WERROR=ON \
    -DTILEMOOR_SANITIZE=ON -DTILEMOOR_BENCH=OFF >/dev/null
  status=0
  cmake --build build-asan || status=$?
  if [[ $status -eq 0 ]]; then
    echo "Sanitizer tree:"
    ctest --test-dir build-asan --output-on-failure -j2 || status=$?
  fi
  if compgen -G "$reports/*" >/dev/null; then
    cat "$reports"/*
    echo "Sanitizer reports above (kept in $reports)" >&2
    exit 1
  fi
  exit "$status"
)

echo "Main tree:"
ctest --test-dir build --output-on-failure -j2
