#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

#include "CueOutput.h"

namespace tilemoor {

// A named RIFF WAVE image held in memory.
struct CueImage {
  std::string_view name;  // upper case, e.g. "WINWAVE"
  std::span<const std::uint8_t> bytes;
};

// The five cues compiled into the program from resources/sounds, as read-only data.
std::span<const CueImage> BuiltInCueImages();

// The cue called `name` in `images`, matched without regard to (ASCII) letter case. Nothing when
// no image has that name or its image is not a usable 8000 Hz 8-bit mono PCM WAVE.
std::optional<Cue> FindCue(std::span<const CueImage> images, std::string_view name);

// FindCue over the built-in cues.
std::optional<Cue> FindBuiltInCue(std::string_view name);

}  // namespace tilemoor
