// Plays a sequence of cues on the system's sound output, as the game's handlers do (each cue
// handed to the output, a sync one waited for), and says what it played and when, for
// the case sequence-soak of tests/e2e/real_sound_server.sh to check against a recording of the
// server.
//
//   cue_sequence STEP...        a STEP is NAME:sync, NAME:async or a pause in ms
//   cue_sequence --seed N|random --for SECONDS
//                               the opening cue and 2.5 s of quiet, then random cues in random
//                               modes, each after a pause: none for half of them, else from
//                               0 to 2.5 s; for at least SECONDS more
//
// Prints "seed N" first (random sequences), then per cue "play NAME MODE AT_MS" (AT_MS since
// the first cue was handed over) and, once a sync wait is over, "ended NAME HOW" with how the
// output says it ended; last "done AT_MS". Exits 1 if a sync cue did not end heard whole.

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "AudioCueOutput.h"
#include "CuePlayer.h"

namespace tilemoor {
namespace {

using Clock = std::chrono::steady_clock;

struct Step {
  std::string cue;  // empty for a pause
  bool sync = false;
  int pauseMs = 0;
};

const char* NameOf(AudioCueOutput::CueEnd end) {
  switch (end) {
    case AudioCueOutput::CueEnd::NoneWaitedFor: return "none-waited-for";
    case AudioCueOutput::CueEnd::HeardWhole: return "heard-whole";
    case AudioCueOutput::CueEnd::CutOff: return "cut-off";
    case AudioCueOutput::CueEnd::Silent: return "silent";
    case AudioCueOutput::CueEnd::GivenUp: return "given-up";
  }
  return "?";
}

std::vector<Step> RandomSteps(std::uint32_t seed, int seconds) {
  static const char* const kCues[] = {"winwave", "Blackwave", "m2wave", "whitewave", "m0wave"};
  static const int kCueMs[] = {1329, 97, 69, 61, 209};
  std::mt19937 draw(seed);
  // The game's opening: its cue, and a quiet.
  std::vector<Step> steps{Step{"winwave", false, 0}, Step{"", false, 2500}};
  int totalMs = 0;
  while (totalMs < seconds * 1000) {
    const std::size_t cue = std::uniform_int_distribution<std::size_t>(0, 4)(draw);
    const bool sync = std::bernoulli_distribution(0.5)(draw);
    steps.push_back(Step{kCues[cue], sync, 0});
    totalMs += sync ? kCueMs[cue] : 0;
    // A click right after the last cue, or any time up to 2.5 s later.
    const int pause = std::bernoulli_distribution(0.5)(draw) ? 0 : std::uniform_int_distribution<int>(0, 2500)(draw);
    if (pause > 0) steps.push_back(Step{"", false, pause});
    totalMs += pause;
  }
  return steps;
}

bool ParseStep(const char* text, Step& step) {
  const char* colon = std::strchr(text, ':');
  if (colon == nullptr) {
    char* end = nullptr;
    step.pauseMs = static_cast<int>(std::strtol(text, &end, 10));
    return end != text && *end == '\0' && step.pauseMs >= 0;
  }
  step.cue.assign(text, colon);
  step.sync = std::strcmp(colon + 1, "sync") == 0;
  return step.sync || std::strcmp(colon + 1, "async") == 0;
}

int Run(const std::vector<Step>& steps) {
  AudioCueOutput output;
  CuePlayer player(output);
  bool allHeard = true;
  const Clock::time_point began = Clock::now();
  const auto sinceBegan = [&] { return std::chrono::duration<double, std::milli>(Clock::now() - began).count(); };
  for (const Step& step : steps) {
    if (step.cue.empty()) {
      std::this_thread::sleep_for(std::chrono::milliseconds(step.pauseMs));
      continue;
    }
    std::printf("play %s %s %.1f\n", step.cue.c_str(), step.sync ? "sync" : "async", sinceBegan());
    std::fflush(stdout);
    player.PlaySoundResource(step.cue.c_str(), step.sync ? SND_SYNC : SND_ASYNC);
    if (step.sync) {
      const AudioCueOutput::CueEnd end = output.State().lastCue;
      std::printf("ended %s %s %.1f\n", step.cue.c_str(), NameOf(end), sinceBegan());
      allHeard = allHeard && end == AudioCueOutput::CueEnd::HeardWhole;
    }
  }
  output.WaitUntilDone();  // the last cue is heard out before the output goes
  std::printf("done %.1f\n", sinceBegan());
  return allHeard ? 0 : 1;
}

}  // namespace
}  // namespace tilemoor

int main(int argc, char** argv) {
  using tilemoor::Step;
  std::vector<Step> steps;
  if (argc == 5 && std::strcmp(argv[1], "--seed") == 0 && std::strcmp(argv[3], "--for") == 0) {
    const std::uint32_t seed = std::strcmp(argv[2], "random") == 0
                                   ? std::random_device{}()
                                   : static_cast<std::uint32_t>(std::strtoul(argv[2], nullptr, 10));
    std::printf("seed %u\n", seed);
    steps = tilemoor::RandomSteps(seed, std::atoi(argv[4]));
  } else {
    for (int i = 1; i < argc; ++i) {
      Step step;
      if (!tilemoor::ParseStep(argv[i], step)) {
        std::fprintf(stderr, "cue_sequence: %s is neither NAME:sync, NAME:async nor a pause in ms\n", argv[i]);
        return 2;
      }
      steps.push_back(step);
    }
  }
  if (steps.empty()) {
    std::fprintf(stderr, "usage: cue_sequence STEP... | --seed N|random --for SECONDS\n");
    return 2;
  }
  return tilemoor::Run(steps);
}
