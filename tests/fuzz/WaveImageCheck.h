#pragma once

#include <cstdint>
#include <span>

#include "WaveReader.h"

namespace tilemoor::fuzz {

// What is wrong with `answer` as ReadWave's answer for `image`, or nullptr when nothing is.
// A refusal must yield nothing; an acceptance needs a "RIFF" ... "WAVE" header whose declared
// extent fits in the image, and samples that are the body of a "data" chunk lying wholly inside
// that extent, as read from the image's own bytes.
const char* FaultInAnswer(std::span<const std::uint8_t> image, const WaveSamples& answer);

// Reads `image` with ReadWave and checks the answer as above; also that a second reading agrees
// and that the bytes behind the RIFF's declared extent change nothing. For that the extent is
// read again from its own copy of exactly that length, so a sanitizer build catches any read
// past the declared end as well as past the image.
const char* FaultInReading(std::span<const std::uint8_t> image);

}  // namespace tilemoor::fuzz
