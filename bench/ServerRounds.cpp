// How the cues fare on a real sound server, as a player's game meets them: after a quiet long
// enough for the device to be let go (AudioCueOutput::kIdleGrace), a cue is played, and a
// moment later the closing cue is waited for, as "End" does. Run by bench/sound_servers.sh under
// each private server (tests/e2e/pulse.sh).
//
//   server_rounds [ROUNDS]   (default 20)
//
// First it prints the start delay of the opening cue, the first on a stream new to the server.
// Per round it prints the start delay of the first cue after the device was let go (from Play
// to its first sample heard, by the server's own account: the earliest of "all written so far
// heard by" less its length, over the sound thread's looks at the device once the cue is all
// written), how long the wait for the closing cue held the caller, and whether that wait gave up
// at the cap. On PipeWire the earliest look can come out up to a period early (HACKING.md, "What
// the sound servers do").

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>

#include "AudioCueOutput.h"
#include "BuiltInCues.h"
#include "SystemAudio.h"

namespace tilemoor {
namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

double Ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

// When the first sample written after the latest flush will have been heard, by the earliest of
// the device's estimates.
struct FirstHeard {
  std::mutex mutex;
  Clock::time_point at = Clock::time_point::max();
  void Reset() {
    std::lock_guard lock(mutex);
    at = Clock::time_point::max();
  }
  Clock::time_point Get() {
    std::lock_guard lock(mutex);
    return at;
  }
};

class WatchedDevice : public AudioDevice {
 public:
  WatchedDevice(std::unique_ptr<AudioDevice> device, FirstHeard& first) : device_(std::move(device)), first_(first) {}
  bool Write(std::span<const std::uint8_t> samples) override {
    written_ += samples.size();
    return device_->Write(samples);
  }
  bool Flush() override {
    written_ = 0;
    first_.Reset();
    return device_->Flush();
  }
  bool Push() override { return device_->Push(); }
  std::optional<std::chrono::nanoseconds> Unheard() const override {
    const std::optional<std::chrono::nanoseconds> pending = device_->Unheard();
    if (pending) Note(*pending);
    return pending;
  }

 private:
  void Note(std::chrono::nanoseconds pending) const {
    const auto length = std::chrono::nanoseconds(static_cast<std::int64_t>(written_) * 1'000'000'000 / kCueSampleRate);
    const Clock::time_point first = Clock::now() + std::chrono::duration_cast<Clock::duration>(pending - length);
    std::lock_guard lock(first_.mutex);
    first_.at = std::min(first_.at, first);
  }
  std::unique_ptr<AudioDevice> device_;
  FirstHeard& first_;
  std::size_t written_ = 0;
};

class WatchedBackend : public AudioBackend {
 public:
  explicit WatchedBackend(FirstHeard& first) : backend_(SystemAudioBackend()), first_(first) {}
  std::unique_ptr<AudioDevice> Open(std::string& whyNot) override {
    std::unique_ptr<AudioDevice> device = backend_->Open(whyNot);
    if (!device) return nullptr;
    return std::make_unique<WatchedDevice>(std::move(device), first_);
  }

 private:
  std::unique_ptr<AudioBackend> backend_;
  FirstHeard& first_;
};

int Run(int rounds) {
  FirstHeard first;
  AudioCueOutput output(std::make_unique<WatchedBackend>(first));
  const Cue opening = *FindBuiltInCue("whitewave");
  const Cue move = *FindBuiltInCue("m2wave");
  const Cue closing = *FindBuiltInCue("m0wave");
  const auto closingLength = milliseconds(closing.samples.size() * 1000 / kCueSampleRate);
  const Clock::time_point launched = Clock::now();
  output.Play(opening);
  output.WaitUntilDone();
  std::printf("opening cue, on a stream new to the server: start delay %.1f ms\n", Ms(first.Get() - launched));
  std::printf("round start_delay_ms end_held_ms reached_cap\n");
  for (int round = 1; round <= rounds; ++round) {
    // Quiet: the device is let go.
    std::this_thread::sleep_for(AudioCueOutput::kIdleGrace + milliseconds(500));
    const Clock::time_point played = Clock::now();
    output.Play(move);
    std::this_thread::sleep_for(milliseconds(400));  // past the move's end and the device's latency
    const double startDelay = Ms(first.Get() - played);
    const Clock::time_point asked = Clock::now();
    output.Play(closing);
    output.WaitUntilDone();
    const Clock::duration held = Clock::now() - asked;
    const bool reachedCap = output.State().lastCue != AudioCueOutput::CueEnd::HeardWhole ||
                            held >= closingLength + AudioCueOutput::kWaitCap - milliseconds(2);
    std::printf("%d %.1f %.1f %d\n", round, startDelay, Ms(held), reachedCap ? 1 : 0);
    std::fflush(stdout);
  }
  return 0;
}

}  // namespace
}  // namespace tilemoor

int main(int argc, char** argv) {
  if (std::getenv("PULSE_SERVER") == nullptr) {
    std::fprintf(stderr, "server_rounds: no private server; run it through bench/sound_servers.sh\n");
    return 2;
  }
  setenv("TILEMOOR_AUDIO", "pulse", 1);
  return tilemoor::Run(argc > 1 ? std::atoi(argv[1]) : 20);
}
