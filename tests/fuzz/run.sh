#!/usr/bin/env bash
# Builds the RIFF WAVE reader's fuzz target with clang (tree: build-fuzz), replays every saved
# crash input, then fuzzes for TILEMOOR_FUZZ_SECONDS (default 60) from the five cues.
# Fails on any finding; the input that caused it is left in build-fuzz/crashes/.
set -euo pipefail
cd "$(dirname "$0")/../.."

seconds="${TILEMOOR_FUZZ_SECONDS:-60}"
tree=build-fuzz
fuzzer="$tree/wave_reader_fuzz"
regressions=tests/fuzz/regressions

cmake -S tests/fuzz/libfuzzer -B "$tree" -G Ninja -DCMAKE_CXX_COMPILER=clang++ >/dev/null
cmake --build "$tree" >/dev/null
mkdir -p "$tree/corpus" "$tree/crashes"

export ASAN_OPTIONS=detect_leaks=1:halt_on_error=1
export UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1

saved=("$regressions"/*.bin)
if [[ -e "${saved[0]}" ]]; then
  echo "Fuzz: replaying ${#saved[@]} saved crash input(s)"
  "$fuzzer" "${saved[@]}" >"$tree/replay.log" 2>&1 || { cat "$tree/replay.log"; exit 1; }
fi

echo "Fuzz: ReadWave for ${seconds} s"
# New inputs go to the first folder (the working corpus); the cues only seed it.
if ! "$fuzzer" -max_total_time="$seconds" -dict=tests/fuzz/wave.dict -print_final_stats=1 \
    -artifact_prefix="$tree/crashes/" "$tree/corpus" resources/sounds >"$tree/fuzz.log" 2>&1; then
  tail -n 60 "$tree/fuzz.log"
  echo "Fuzz: ReadWave failed; keep the input from $tree/crashes/ as $regressions/<what-it-shows>.bin" >&2
  exit 1
fi
runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$tree/fuzz.log")
echo "Fuzz: ${runs} executions, no finding (corpus: $(ls "$tree/corpus" | wc -l) inputs)"
