/*
 * Records each cue in place of sounding it. Play settles whether the previous cue was cut off
 * before it adds the new one, and WaitUntilDone marks the newest as waited for, which exempts it
 * from that check.
 */
#include "RecordingCueOutput.h"

#include <thread>
#include <utility>

namespace tilemoor {

RecordingCueOutput::RecordingCueOutput(Timing timing) : timing_(timing) {}

std::chrono::nanoseconds RecordingCueOutput::LengthOf(std::span<const std::uint8_t> samples) {
  // Multiplying before dividing keeps the fraction of a second: 772 samples at 8000 per second
  // give 96,500,000 ns.
  return std::chrono::nanoseconds(static_cast<std::int64_t>(samples.size()) * 1'000'000'000 / kCueSampleRate);
}

void RecordingCueOutput::Play(const Cue& cue) {
  const auto now = RecordedCue::Clock::now();
  if (!plays_.empty() && !waitedForLast_) {
    RecordedCue& previous = plays_.back();
    previous.cutOff = now < previous.playedAt + LengthOf(previous.samples);
  }
  RecordedCue record;
  record.name = std::string(cue.name);
  record.samples = cue.samples;
  record.sequence = plays_.size();
  record.playedAt = now;
  plays_.push_back(std::move(record));
  waitedForLast_ = false;
  // The reference handed over holds only until the next Play or Clear, since plays_ may then
  // reallocate or drop the record.
  if (callback_) callback_(plays_.back());
}

void RecordingCueOutput::WaitUntilDone() {
  if (plays_.empty() || waitedForLast_) return;
  RecordedCue& current = plays_.back();
  current.mode = SND_SYNC;
  if (timing_ == Timing::RealTime) std::this_thread::sleep_until(current.playedAt + LengthOf(current.samples));
  waitedForLast_ = true;
}

void RecordingCueOutput::OnPlay(PlayCallback callback) { callback_ = std::move(callback); }

void RecordingCueOutput::Clear() {
  plays_.clear();
  waitedForLast_ = false;
}

}  // namespace tilemoor
