#pragma once

#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <vector>

namespace tilemoor::testing {

// A file's bytes, in a buffer of exactly its length (so that a sanitizer build catches a read
// past it); empty when there is no such file.
std::vector<std::uint8_t> ReadBytes(const std::filesystem::path& path);

// A fresh path in the test temp folder, unique to this process and `tag`.
std::filesystem::path TempPath(const std::string& tag);

inline std::uint16_t U16At(std::span<const std::uint8_t> bytes, std::size_t at) {
  return static_cast<std::uint16_t>(bytes[at] | (bytes[at + 1] << 8));
}
inline std::uint32_t U32At(std::span<const std::uint8_t> bytes, std::size_t at) {
  return static_cast<std::uint32_t>(U16At(bytes, at)) | (static_cast<std::uint32_t>(U16At(bytes, at + 2)) << 16);
}
inline std::string IdAt(std::span<const std::uint8_t> bytes, std::size_t at) {
  return std::string(reinterpret_cast<const char*>(bytes.data() + at), 4);
}

// Where `needle` first occurs in `haystack`, or haystack.size() when nowhere.
std::size_t Find(std::span<const std::uint8_t> haystack, std::span<const std::uint8_t> needle);

}  // namespace tilemoor::testing
