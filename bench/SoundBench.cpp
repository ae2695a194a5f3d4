// How fast the cue machinery is, and how closely a cue played to its end keeps to its length:
// the sync call should hold the caller for the cue's length and at most 30 ms more.
//
//   sound_bench --benchmark_repetitions=5 --benchmark_report_aggregates_only=true

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>

#include "AudioCueOutput.h"
#include "BuiltInCues.h"
#include "CuePlayer.h"
#include "WaveReader.h"

namespace tilemoor {
namespace {

using Clock = std::chrono::steady_clock;

void BM_ReadWave(benchmark::State& state, const char* name) {
  std::span<const std::uint8_t> image;
  for (const CueImage& cue : BuiltInCueImages()) {
    if (cue.name == name) image = cue.bytes;
  }
  for (auto _ : state) benchmark::DoNotOptimize(ReadWave(image));
}
BENCHMARK_CAPTURE(BM_ReadWave, BLACKWAVE, "BLACKWAVE");
BENCHMARK_CAPTURE(BM_ReadWave, WINWAVE, "WINWAVE");

void BM_FindBuiltInCue(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(FindBuiltInCue("m0wave"));
}
BENCHMARK(BM_FindBuiltInCue);

void BM_PlayInBackground(benchmark::State& state) {
  AudioCueOutput output;
  CuePlayer player(output);
  for (auto _ : state) player.PlaySoundResource("Blackwave", SND_ASYNC);
}
BENCHMARK(BM_PlayInBackground);

// Each call starts at a different moment of the sound thread's 20 ms write cycle (the gap between
// calls is not timed), as the game's sync cues do; "overshoot_ms" is the mean time a call holds
// the caller beyond the cue's length, "overshoot_max_ms" the longest.
void BM_PlayToItsEnd(benchmark::State& state, const char* name) {
  AudioCueOutput output;
  CuePlayer player(output);
  const std::chrono::duration<double, std::milli> length(static_cast<double>(FindBuiltInCue(name)->samples.size()) /
                                                         8.0);
  std::chrono::duration<double, std::milli> total{};
  double longest = 0.0;
  int gapMs = 0;
  for (auto _ : state) {
    state.PauseTiming();
    gapMs = (gapMs + 7) % 32;
    std::this_thread::sleep_for(std::chrono::milliseconds(gapMs));
    state.ResumeTiming();
    const auto start = Clock::now();
    player.PlaySoundResource(name, SND_SYNC);
    const std::chrono::duration<double, std::milli> took = Clock::now() - start;
    total += took;
    longest = std::max(longest, took.count() - length.count());
  }
  const double calls = static_cast<double>(state.iterations());
  state.counters["overshoot_ms"] = calls > 0 ? total.count() / calls - length.count() : 0.0;
  state.counters["overshoot_max_ms"] = longest;
}
BENCHMARK_CAPTURE(BM_PlayToItsEnd, whitewave, "whitewave")
    ->Iterations(32)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_PlayToItsEnd, m0wave, "m0wave")->Iterations(16)->UseRealTime()->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace tilemoor

int main(int argc, char** argv) {
  setenv("TILEMOOR_AUDIO", "none", 0);  // quiet unless told to use a real device
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
