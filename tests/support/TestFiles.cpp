/*
 * File and byte helpers for tests: reading a file whole, naming temporary files and searching
 * bytes.
 */
#include "TestFiles.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>

namespace tilemoor::testing {

std::vector<std::uint8_t> ReadBytes(const std::filesystem::path& path) {
  std::error_code error;
  const auto size = std::filesystem::file_size(path, error);
  if (error) return {};
  std::vector<std::uint8_t> bytes(size);
  std::ifstream in(path, std::ios::binary);
  in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  // Reading exactly the file's size leaves the stream good; a short read fails the test, yet the
  // full-sized buffer is still returned, zeros at its end.
  EXPECT_TRUE(in.good()) << path;
  return bytes;
}

std::filesystem::path TempPath(const std::string& tag) {
  return std::filesystem::path(::testing::TempDir()) / ("tilemoor_" + std::to_string(::getpid()) + "_" + tag);
}

std::size_t Find(std::span<const std::uint8_t> haystack, std::span<const std::uint8_t> needle) {
  // An empty needle is found at 0.
  const auto found = std::search(haystack.begin(), haystack.end(), needle.begin(), needle.end());
  return static_cast<std::size_t>(found - haystack.begin());
}

}  // namespace tilemoor::testing
