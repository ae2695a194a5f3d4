#include "WaveImageWriter.h"

#include <algorithm>
#include <stdexcept>

namespace tilemoor::tools {
namespace {

void AppendU16(std::vector<std::uint8_t>& out, std::uint16_t value) {
  out.push_back(static_cast<std::uint8_t>(value & 0xFF));
  out.push_back(static_cast<std::uint8_t>(value >> 8));
}

void AppendU32(std::vector<std::uint8_t>& out, std::uint32_t value) {
  for (int shift = 0; shift < 32; shift += 8) out.push_back(static_cast<std::uint8_t>(value >> shift));
}

void AppendId(std::vector<std::uint8_t>& out, const std::string& id) {
  if (id.size() != 4) throw std::invalid_argument("chunk id must have four characters: " + id);
  out.insert(out.end(), id.begin(), id.end());
}

void AppendChunk(std::vector<std::uint8_t>& out, const Chunk& chunk) {
  AppendId(out, chunk.id);
  AppendU32(out, static_cast<std::uint32_t>(chunk.data.size()));
  out.insert(out.end(), chunk.data.begin(), chunk.data.end());
  if (chunk.data.size() % 2 != 0) out.push_back(0);
}

Chunk FormatChunk() {
  Chunk fmt{"fmt ", {}};
  AppendU16(fmt.data, 1);     // PCM
  AppendU16(fmt.data, 1);     // mono
  AppendU32(fmt.data, 8000);  // samples per second
  AppendU32(fmt.data, 8000);  // bytes per second
  AppendU16(fmt.data, 1);     // block align
  AppendU16(fmt.data, 8);     // bits per sample
  AppendU16(fmt.data, 0);     // no extra format bytes
  return fmt;
}

}  // namespace

std::vector<std::uint8_t> WriteWaveImage(const WaveLayout& layout) {
  std::vector<std::uint8_t> body;
  AppendId(body, "WAVE");
  AppendChunk(body, FormatChunk());
  if (layout.withFact) {
    Chunk fact{"fact", {}};
    AppendU32(fact.data, static_cast<std::uint32_t>(layout.samples.size()));
    AppendChunk(body, fact);
  }
  AppendChunk(body, Chunk{"data", layout.samples});

  std::vector<std::uint8_t> image;
  AppendId(image, "RIFF");
  AppendU32(image, static_cast<std::uint32_t>(body.size()));
  image.insert(image.end(), body.begin(), body.end());
  for (const Chunk& chunk : layout.trailing) AppendChunk(image, chunk);
  return image;
}

Chunk InfoList(const std::vector<std::pair<std::string, std::string>>& fields) {
  Chunk list{"LIST", {}};
  AppendId(list.data, "INFO");
  for (const auto& [id, text] : fields) {
    std::vector<std::uint8_t> zeroTerminated(text.begin(), text.end());
    zeroTerminated.push_back(0);
    AppendChunk(list.data, Chunk{id, zeroTerminated});
  }
  return list;
}

Chunk DisplayText(const std::string& text) {
  // The chunk's size is known up front: the format word, the text and its terminating zero.
  // Laying it out in one allocation also keeps GCC 12 from misjudging a vector grown from empty
  // byte by byte (-Wstringop-overflow).
  constexpr std::uint32_t plainText = 1;
  Chunk disp{"DISP", std::vector<std::uint8_t>(4 + text.size() + 1, 0)};
  for (std::size_t i = 0; i < 4; ++i) disp.data[i] = static_cast<std::uint8_t>(plainText >> (8 * i));
  std::copy(text.begin(), text.end(), disp.data.begin() + 4);
  return disp;
}

}  // namespace tilemoor::tools
