#pragma once

// What every device behind SystemAudioBackend shares: the cues' silence and how much a device
// holds ahead of the listener.

#include <chrono>
#include <cstdint>

#include "CueOutput.h"

namespace tilemoor {

inline constexpr std::uint8_t kSilence = 0x80;
// What a device holds ahead of the listener: enough to ride out a busy moment of the machine,
// when the sound thread or the server may not run for over a tenth of a second. A cut-off is
// still heard at once: the device drops what it holds (a flush) before the next cue.
inline constexpr std::uint32_t kBufferSamples = 2000;  // 250 ms
inline constexpr unsigned kBufferMicroseconds = 250'000;

inline std::chrono::nanoseconds SamplesToTime(std::int64_t samples) {
  return std::chrono::nanoseconds(samples * 1'000'000'000 / kCueSampleRate);
}

}  // namespace tilemoor
