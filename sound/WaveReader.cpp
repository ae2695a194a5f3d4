/*
 * Turns a RIFF WAVE image into a view of its samples or a reason for refusing it. ReadWave settles
 * the header and declared extent first, then walks the chunks inside that extent, and judges the
 * format last, so a broken chunk is reported ahead of an unsupported format. The byte helpers
 * check no bounds themselves; they rely on the size tests made before each call.
 */
#include "WaveReader.h"

#include <cstddef>
#include <string_view>

namespace tilemoor {
namespace {

constexpr std::size_t kRiffHeaderSize = 12;  // "RIFF", size, "WAVE"
constexpr std::size_t kChunkHeaderSize = 8;  // id, size
constexpr std::size_t kPcmFormatSize = 16;

std::uint16_t U16At(std::span<const std::uint8_t> bytes, std::size_t at) {
  return static_cast<std::uint16_t>(bytes[at] | (bytes[at + 1] << 8));
}

// Little-endian: 0x40, 0x1F, 0, 0 gives 0x1F40 = 8000. The casts come before the shifts because a
// byte promoted to int could reach the sign bit when shifted by 24.
std::uint32_t U32At(std::span<const std::uint8_t> bytes, std::size_t at) {
  return static_cast<std::uint32_t>(bytes[at]) | (static_cast<std::uint32_t>(bytes[at + 1]) << 8) |
         (static_cast<std::uint32_t>(bytes[at + 2]) << 16) | (static_cast<std::uint32_t>(bytes[at + 3]) << 24);
}

bool IdAt(std::span<const std::uint8_t> bytes, std::size_t at, std::string_view id) {
  for (std::size_t i = 0; i < 4; ++i) {
    if (bytes[at + i] != static_cast<std::uint8_t>(id[i])) return false;
  }
  return true;
}

WaveSamples Refuse(WaveProblem problem) { return WaveSamples{problem, 0, {}}; }

// The 16-byte PCM description at the start of a "fmt " chunk's body.
WaveProblem CheckFormat(std::span<const std::uint8_t> fmt) {
  if (fmt.size() < kPcmFormatSize) return WaveProblem::UnsupportedFormat;
  const std::uint16_t formatTag = U16At(fmt, 0);
  const std::uint16_t channels = U16At(fmt, 2);
  const std::uint16_t blockAlign = U16At(fmt, 12);
  const std::uint16_t bitsPerSample = U16At(fmt, 14);
  const bool pcm8BitMono = formatTag == 1 && channels == 1 && blockAlign == 1 && bitsPerSample == 8;
  return pcm8BitMono ? WaveProblem::None : WaveProblem::UnsupportedFormat;
}

}  // namespace

WaveSamples ReadWave(std::span<const std::uint8_t> image) {
  if (image.size() < kRiffHeaderSize) return Refuse(WaveProblem::Truncated);
  if (!IdAt(image, 0, "RIFF") || !IdAt(image, 8, "WAVE")) return Refuse(WaveProblem::NotRiffWave);
  // Added in 64 bits: a size field of 0xFFFFFFFF would wrap to 7 in 32 bits and look like a tiny
  // extent.
  const std::uint64_t riffEnd = std::uint64_t{U32At(image, 4)} + 8;
  if (riffEnd < kRiffHeaderSize) return Refuse(WaveProblem::NotRiffWave);
  if (riffEnd > image.size()) return Refuse(WaveProblem::Truncated);
  const auto riff = image.first(static_cast<std::size_t>(riffEnd));

  std::span<const std::uint8_t> fmt;
  std::span<const std::uint8_t> data;
  bool haveFmt = false;
  bool haveData = false;
  std::size_t at = kRiffHeaderSize;
  // A missing last pad leaves `at` one past the end: a 5-byte body at 44 ends the extent at 49 and
  // moves `at` to 50. Hence the test is <, which also keeps the subtraction below from wrapping.
  while (at < riff.size()) {
    if (riff.size() - at < kChunkHeaderSize) return Refuse(WaveProblem::ChunkPastEnd);
    const std::uint32_t size = U32At(riff, at + 4);
    const std::size_t body = at + kChunkHeaderSize;
    // Compared with the bytes left, since body + size could wrap where size_t has 32 bits.
    if (size > riff.size() - body) return Refuse(WaveProblem::ChunkPastEnd);
    // A repeated "fmt " or "data" falls through both branches and is skipped, but its bounds have
    // been checked like any other chunk's.
    if (!haveFmt && IdAt(riff, at, "fmt ")) {
      fmt = riff.subspan(body, size);
      haveFmt = true;
    } else if (!haveData && IdAt(riff, at, "data")) {
      data = riff.subspan(body, size);
      haveData = true;
    }
    // Odd-sized chunks are followed by a pad byte; a missing pad at the very end is tolerated.
    at = body + size + (size % 2);
  }

  if (!haveFmt) return Refuse(WaveProblem::MissingFormat);
  if (!haveData) return Refuse(WaveProblem::MissingData);
  // Must precede the read of the sample rate at offset 4, as it proves that fmt holds at least 16
  // bytes.
  if (const WaveProblem problem = CheckFormat(fmt); problem != WaveProblem::None) return Refuse(problem);
  return WaveSamples{WaveProblem::None, U32At(fmt, 4), data};
}

}  // namespace tilemoor
