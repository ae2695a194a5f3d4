#pragma once

#include <cstdint>
#include <span>
#include <string_view>

namespace tilemoor {

// A playable cue: its upper-case resource name and its 8-bit unsigned mono samples at 8000 Hz.
// Both point into the program's built-in data, which lives as long as the program.
struct Cue {
  std::string_view name;
  std::span<const std::uint8_t> samples;
};

inline constexpr int kCueSampleRate = 8000;

// Where cue samples go: the system's audio in the game, a recorder in tests. One cue sounds at a time.
class CueOutput {
 public:
  virtual ~CueOutput() = default;
  // Cuts off whatever still sounds and starts `cue`; returns at once. The samples are read in
  // place while the cue sounds, so they must outlive it (built-in cues always do).
  virtual void Play(const Cue& cue) = 0;
  // Blocks until the current cue has finished, or returns at once when nothing sounds.
  virtual void WaitUntilDone() = 0;
};

}  // namespace tilemoor
