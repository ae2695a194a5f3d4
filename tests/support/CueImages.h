#pragma once

// The cues built into the program, looked up by name the way the tests need them: as bytes.

#include <gtest/gtest.h>

#include <cstdint>
#include <span>
#include <string_view>

#include "BuiltInCues.h"

namespace tilemoor::testing {

// The built-in RIFF WAVE image called `name` (upper case, "WINWAVE"), in place; empty, and a
// test failure, when there is none.
inline std::span<const std::uint8_t> BuiltInImage(std::string_view name) {
  for (const CueImage& image : BuiltInCueImages()) {
    if (image.name == name) return image.bytes;
  }
  ADD_FAILURE() << "no built-in cue " << name;
  return {};
}

}  // namespace tilemoor::testing
