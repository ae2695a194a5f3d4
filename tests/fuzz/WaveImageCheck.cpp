/*
 * Judges ReadWave's answers by reading the image's fields again with helpers of its own.
 * FaultInReading gets an answer, has FaultInAnswer test it against the image, then compares it
 * with a second reading and with one of a trimmed copy. The first fault found is returned as a
 * string literal, so callers have nothing to free. The byte helpers check no bounds, which makes
 * the order of the tests matter.
 */
#include "WaveImageCheck.h"

#include <cstddef>
#include <cstring>
#include <memory>

namespace tilemoor::fuzz {
namespace {

constexpr std::size_t kRiffHeaderSize = 12;
constexpr std::size_t kChunkHeaderSize = 8;

std::uint32_t U32At(std::span<const std::uint8_t> bytes, std::size_t at) {
  std::uint32_t value = 0;
  // Counts down from the highest byte; testing i before the decrement lets the unsigned index stop
  // after 0.
  for (std::size_t i = 4; i-- > 0;) value = (value << 8) | bytes[at + i];
  return value;
}

bool IdAt(std::span<const std::uint8_t> bytes, std::size_t at, const char* id) {
  return std::memcmp(bytes.data() + at, id, 4) == 0;
}

// The RIFF's declared extent (its size field + 8); only for images of at least a header's length.
std::uint64_t DeclaredEnd(std::span<const std::uint8_t> image) { return std::uint64_t{U32At(image, 4)} + 8; }

// Where the samples start in `image`, by address, so that a span pointing anywhere at all is
// compared without undefined behaviour.
std::intptr_t OffsetOf(std::span<const std::uint8_t> samples, std::span<const std::uint8_t> image) {
  // The unsigned difference wraps, so samples starting 8 bytes ahead of the image come out as -8.
  return static_cast<std::intptr_t>(reinterpret_cast<std::uintptr_t>(samples.data()) -
                                    reinterpret_cast<std::uintptr_t>(image.data()));
}

const char* FaultInRefusal(const WaveSamples& answer) {
  if (!answer.samples.empty()) return "a refused image yields samples";
  if (answer.sampleRate != 0) return "a refused image yields a sample rate";
  return nullptr;
}

const char* FaultInAcceptance(std::span<const std::uint8_t> image, const WaveSamples& answer) {
  if (image.size() < kRiffHeaderSize) return "accepted an image shorter than a RIFF header";
  if (!IdAt(image, 0, "RIFF") || !IdAt(image, 8, "WAVE")) return "accepted an image without a RIFF WAVE header";
  const std::uint64_t riffEnd = DeclaredEnd(image);
  if (riffEnd > image.size()) return "accepted an image shorter than its RIFF's declared extent";
  const std::intptr_t at = OffsetOf(answer.samples, image);
  // 12 + 8 = 20 is the earliest place a chunk's body can start. An extent too small for the header
  // needs no test of its own, as samples from 20 on cannot fit in it.
  const auto first = static_cast<std::intptr_t>(kRiffHeaderSize + kChunkHeaderSize);
  // The lower bound is tested first, so the cast to unsigned only sees offsets of 20 or more. An
  // empty data chunk can pass, because its span still has an address in the image.
  if (at < first || static_cast<std::uint64_t>(at) + answer.samples.size() > riffEnd) {
    return "the samples lie outside the RIFF's declared extent";
  }
  // Looks back at the eight bytes ahead of the samples instead of walking the chunks. Both bounds
  // above keep this header inside the image.
  const auto header = static_cast<std::size_t>(at) - kChunkHeaderSize;
  if (!IdAt(image, header, "data") || U32At(image, header + 4) != answer.samples.size()) {
    return "the samples are not the body of a data chunk";
  }
  return nullptr;
}

bool SameAnswer(const WaveSamples& a, std::span<const std::uint8_t> imageA, const WaveSamples& b,
                std::span<const std::uint8_t> imageB) {
  if (a.problem != b.problem || a.sampleRate != b.sampleRate || a.samples.size() != b.samples.size()) return false;
  // Offsets are compared, not addresses, since the images may be separate buffers. Refusals carry
  // no samples, so they have no offset to compare.
  return !a.Usable() || OffsetOf(a.samples, imageA) == OffsetOf(b.samples, imageB);
}

}  // namespace

const char* FaultInAnswer(std::span<const std::uint8_t> image, const WaveSamples& answer) {
  return answer.Usable() ? FaultInAcceptance(image, answer) : FaultInRefusal(answer);
}

const char* FaultInReading(std::span<const std::uint8_t> image) {
  const WaveSamples answer = ReadWave(image);
  if (const char* fault = FaultInAnswer(image, answer)) return fault;
  if (!SameAnswer(answer, image, ReadWave(image), image)) return "two readings of the same image differ";

  if (image.size() < kRiffHeaderSize) return nullptr;
  const std::uint64_t riffEnd = DeclaredEnd(image);
  // Goes on only when bytes follow the extent: 54 bytes with a size field of 40 are read again as
  // 48. At equality there is nothing to trim, and a larger extent would make the copy read past
  // the image.
  if (riffEnd < kRiffHeaderSize || riffEnd >= image.size()) return nullptr;
  const auto length = static_cast<std::size_t>(riffEnd);
  const auto extent = std::make_unique<std::uint8_t[]>(length);
  std::memcpy(extent.get(), image.data(), length);
  const std::span<const std::uint8_t> trimmed(extent.get(), length);
  // Refusals are compared too: the trimmed copy must be refused for the same reason.
  if (!SameAnswer(answer, image, ReadWave(trimmed), trimmed)) {
    return "bytes behind the RIFF's declared extent change the answer";
  }
  return nullptr;
}

}  // namespace tilemoor::fuzz
