#pragma once

#include <cstdint>
#include <span>

namespace tilemoor {

// Why a RIFF WAVE image was refused.
enum class WaveProblem {
  None,               // the image is usable
  Truncated,          // shorter than a RIFF header, or the RIFF's declared size runs past the image
  NotRiffWave,        // no "RIFF" ... "WAVE" header, or a declared size too small to hold "WAVE"
  ChunkPastEnd,       // a chunk's header or body runs past the RIFF's declared end
  MissingFormat,      // no "fmt " chunk
  MissingData,        // no "data" chunk
  UnsupportedFormat,  // "fmt " too short, or not 8-bit unsigned mono PCM
};

// What the player needs from a cue image: its sample rate and the bytes of its "data" chunk.
struct WaveSamples {
  WaveProblem problem = WaveProblem::None;
  std::uint32_t sampleRate = 0;
  // Points into the image; empty unless problem is None. Never includes a pad byte or anything
  // behind the RIFF's declared end.
  std::span<const std::uint8_t> samples;

  bool Usable() const { return problem == WaveProblem::None; }
};

// Reads a complete RIFF WAVE image in memory. Reads nothing outside `image` whatever its bytes
// say, allocates nothing and keeps no state, so it is safe to call on any bytes at all.
// Only chunks inside the RIFF's declared extent (its size field + 8) count; chunks may come in
// any order, the first "fmt " and the first "data" are used and all others are skipped.
WaveSamples ReadWave(std::span<const std::uint8_t> image);

}  // namespace tilemoor
