#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <vector>

#include "CueOutput.h"
#include "CuePlayer.h"

namespace tilemoor {

// One Play on a RecordingCueOutput.
struct RecordedCue {
  using Clock = std::chrono::steady_clock;

  std::string name;                       // the cue's upper-case name
  std::span<const std::uint8_t> samples;  // exactly what the output was handed
  int mode = SND_ASYNC;                   // SND_SYNC once the caller has waited for it
  std::size_t sequence = 0;               // 0 for the recorder's first Play, then 1, 2, ...
  Clock::time_point playedAt;
  bool cutOff = false;  // a later Play came while this cue was still sounding
};

// A CueOutput for tests: plays nothing, records every Play. A cue counts as sounding for its
// length at 8000 samples per second from its Play, or until the caller has waited for it.
class RecordingCueOutput : public CueOutput {
 public:
  enum class Timing {
    Instant,   // WaitUntilDone returns at once, as if the cue had already run out
    RealTime,  // WaitUntilDone blocks until the cue's length has passed since its Play
  };
  using PlayCallback = std::function<void(const RecordedCue&)>;

  explicit RecordingCueOutput(Timing timing = Timing::Instant);

  void Play(const Cue& cue) override;
  void WaitUntilDone() override;

  // Runs on every Play, after the Play has been recorded; e.g. to note the order against drawing.
  void OnPlay(PlayCallback callback);
  const std::vector<RecordedCue>& Plays() const { return plays_; }
  void Clear();

  static std::chrono::nanoseconds LengthOf(std::span<const std::uint8_t> samples);

 private:
  Timing timing_;
  PlayCallback callback_;
  std::vector<RecordedCue> plays_;
  bool waitedForLast_ = false;  // the newest cue has been waited for, so it has run out
};

}  // namespace tilemoor
