/*
 * Turns a cue name into playable samples by searching the WAVE images in order and parsing the
 * first match anew on each call.
 */
#include "BuiltInCues.h"

#include <algorithm>

#include "WaveReader.h"

namespace tilemoor {
namespace {

char ToUpperAscii(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

bool SameNameIgnoringCase(std::string_view a, std::string_view b) {
  return std::ranges::equal(a, b, [](char x, char y) { return ToUpperAscii(x) == ToUpperAscii(y); });
}

}  // namespace

std::optional<Cue> FindCue(std::span<const CueImage> images, std::string_view name) {
  const auto image =
      std::ranges::find_if(images, [name](const CueImage& i) { return SameNameIgnoringCase(i.name, name); });
  if (image == images.end()) return std::nullopt;
  const WaveSamples wave = ReadWave(image->bytes);
  // Nothing here resamples, so an 11025 Hz wave would play too slowly at 8000.
  if (!wave.Usable() || wave.sampleRate != kCueSampleRate) return std::nullopt;
  // Cue only views its name, so it takes the image's, not the argument, whose text may go sooner.
  return Cue{image->name, wave.samples};
}

std::optional<Cue> FindBuiltInCue(std::string_view name) { return FindCue(BuiltInCueImages(), name); }

}  // namespace tilemoor
