#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace tilemoor::tools {

// A RIFF chunk: four-character id and its bytes (the pad byte of an odd length is added on writing).
struct Chunk {
  std::string id;
  std::vector<std::uint8_t> data;
};

// How one cue file is laid out: 8-bit mono PCM at 8000 Hz, an 18-byte "fmt " chunk, a "fact"
// chunk if asked for, the "data" chunk, and then - behind the RIFF's declared end, so that no
// player takes them for sound - any trailing chunks.
struct WaveLayout {
  std::vector<std::uint8_t> samples;
  bool withFact = false;
  std::vector<Chunk> trailing;
};

std::vector<std::uint8_t> WriteWaveImage(const WaveLayout& layout);

// An "INFO" list of text fields, e.g. {"INAM", "Tilemoor"}; each text is stored zero-terminated.
Chunk InfoList(const std::vector<std::pair<std::string, std::string>>& fields);

// A display chunk carrying a short zero-terminated text (clipboard format 1, plain text).
Chunk DisplayText(const std::string& text);

}  // namespace tilemoor::tools
