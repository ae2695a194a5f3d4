// The committed cue files: their exact layout, their sound, the copies built into the program,
// and that the generator in tools/ still writes them byte for byte.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "BuiltInCues.h"
#include "CueImages.h"
#include "TestFiles.h"

namespace tilemoor {
namespace {

using testing::IdAt;
using testing::U16At;
using testing::U32At;

// These tests hold the cue files on disk to a fixed table: chunk layout, PCM format, quiet edges,
// loudness, and equality with the built-in images. WalkChunks turns a byte range into a list of
// ids and sizes, which compares directly against the table's rows. The CueFile fixture loads one
// file per row and finds the end of its RIFF before a test body runs, and the parameterized tests
// read only that shared state. The last tests stand apart: they check the set of built-in names,
// the text fields inside WINWAVE, and a fresh run of the generator.
struct ChunkEntry {
  std::string id;
  std::uint32_t size = 0;
  bool operator==(const ChunkEntry&) const = default;
};

// GoogleTest finds this overload by the argument's type, so a failed comparison of chunk lists
// prints readable ids and sizes.
void PrintTo(const ChunkEntry& chunk, std::ostream* os) { *os << '"' << chunk.id << "\" (" << chunk.size << ")"; }

struct ChunkWalk {
  std::vector<ChunkEntry> chunks;
  std::vector<std::size_t> offsets;  // where each chunk's header starts
  std::size_t end = 0;               // just past the last chunk and its pad byte
};

// The chunks laid end to end from `from` up to `to`, pad bytes of odd chunks included.
ChunkWalk WalkChunks(std::span<const std::uint8_t> bytes, std::size_t from, std::size_t to) {
  ChunkWalk walk;
  walk.end = from;
  // A chunk needs a whole 8-byte header to count, so shorter leftovers stop the walk with end
  // below `to`. A size that runs past `to` leaves end above it. Callers compare end with the limit
  // to catch both.
  while (walk.end + 8 <= to) {
    const std::uint32_t size = U32At(bytes, walk.end + 4);
    walk.chunks.push_back({IdAt(bytes, walk.end), size});
    walk.offsets.push_back(walk.end);
    // The stored size leaves out the pad byte: 491 samples from offset 50 advance by 8 + 491 + 1
    // to 550.
    walk.end += 8 + size + size % 2;
  }
  return walk;
}

// riffSize is the number stored in the header, which leaves out the first 8 bytes. For M2WAVE the
// RIFF ends at 592 + 8 = 600, and the 14 bytes of "DISP" bring the file to 614.
struct CueFileRow {
  const char* name;
  std::size_t fileSize;
  std::uint32_t riffSize;
  std::uint32_t sampleCount;
  std::vector<ChunkEntry> insideRiff;
  std::vector<ChunkEntry> behindRiff;
};

void PrintTo(const CueFileRow& row, std::ostream* os) { *os << row.name; }

const std::vector<CueFileRow>& CueFileRows() {
  static const std::vector<CueFileRow> rows = {
      {"BLACKWAVE", 830, 822, 772, {{"fmt ", 18}, {"fact", 4}, {"data", 772}}, {}},
      {"M2WAVE", 614, 592, 554, {{"fmt ", 18}, {"data", 554}}, {{"DISP", 6}}},
      {"M0WAVE", 1730, 1722, 1672, {{"fmt ", 18}, {"fact", 4}, {"data", 1672}}, {}},
      {"WHITEWAVE", 550, 542, 491, {{"fmt ", 18}, {"fact", 4}, {"data", 491}}, {}},
      {"WINWAVE", 10788, 10672, 10634, {{"fmt ", 18}, {"data", 10634}}, {{"LIST", 86}, {"DISP", 6}}},
  };
  return rows;
}

std::filesystem::path CueFilePath(const std::string& name) {
  return std::filesystem::path(TILEMOOR_SOUNDS_DIR) / (name + ".wav");
}

class CueFile : public ::testing::TestWithParam<CueFileRow> {
 protected:
  void SetUp() override {
    bytes_ = testing::ReadBytes(CueFilePath(GetParam().name));
    // A fatal failure here keeps the test body from running, so the fixed offsets read later lie
    // within the file.
    ASSERT_EQ(bytes_.size(), GetParam().fileSize);
    riffEnd_ = std::size_t{U32At(bytes_, 4)} + 8;
  }

  // The samples of the "data" chunk, found by walking the chunks inside the RIFF.
  std::span<const std::uint8_t> Samples() const {
    // The first chunk starts at 12, after "RIFF", the size and "WAVE".
    const ChunkWalk walk = WalkChunks(bytes_, 12, riffEnd_);
    for (std::size_t i = 0; i < walk.chunks.size(); ++i) {
      if (walk.chunks[i].id == "data") {
        // This is a view into bytes_, valid only as long as the fixture keeps that vector
        // unchanged.
        return std::span(bytes_).subspan(walk.offsets[i] + 8, walk.chunks[i].size);
      }
    }
    return {};
  }

  std::vector<std::uint8_t> bytes_;
  std::size_t riffEnd_ = 0;
};

TEST_P(CueFile, HasTheExpectedChunks) {
  const CueFileRow& row = GetParam();
  EXPECT_EQ(IdAt(bytes_, 0), "RIFF");
  EXPECT_EQ(U32At(bytes_, 4), row.riffSize);
  EXPECT_EQ(IdAt(bytes_, 8), "WAVE");

  const ChunkWalk inside = WalkChunks(bytes_, 12, riffEnd_);
  EXPECT_EQ(inside.chunks, row.insideRiff);
  EXPECT_EQ(inside.end, riffEnd_) << "the chunks (with pad bytes) must fill the RIFF exactly";

  const ChunkWalk behind = WalkChunks(bytes_, riffEnd_, bytes_.size());
  EXPECT_EQ(behind.chunks, row.behindRiff);
  EXPECT_EQ(behind.end, bytes_.size()) << "nothing but whole chunks behind the RIFF";
}

TEST_P(CueFile, IsEightBitMonoPcm) {
  const CueFileRow& row = GetParam();
  ASSERT_EQ(IdAt(bytes_, 12), "fmt ");
  ASSERT_EQ(U32At(bytes_, 16), 18u);
  EXPECT_EQ(U16At(bytes_, 20), 1) << "format tag: PCM";
  EXPECT_EQ(U16At(bytes_, 22), 1) << "channels";
  EXPECT_EQ(U32At(bytes_, 24), 8000u) << "samples per second";
  EXPECT_EQ(U32At(bytes_, 28), 8000u) << "bytes per second";
  EXPECT_EQ(U16At(bytes_, 32), 1) << "block align";
  EXPECT_EQ(U16At(bytes_, 34), 8) << "bits per sample";
  EXPECT_EQ(U16At(bytes_, 36), 0) << "extra format bytes";

  EXPECT_EQ(Samples().size(), row.sampleCount);
  // "fmt " takes 8 + 18 bytes from offset 12, so the next chunk starts at 38 and its content at
  // 46.
  if (IdAt(bytes_, 38) == "fact") {
    EXPECT_EQ(U32At(bytes_, 46), row.sampleCount);
  }
  // In each row "data" is the last chunk inside the RIFF, so an odd sample count puts the pad byte
  // at riffEnd_ - 1.
  if (row.sampleCount % 2 != 0) {
    EXPECT_EQ(bytes_[riffEnd_ - 1], 0) << "the pad byte is zero";
  }
}

// Clean edges: no click when a cue starts or runs out.
TEST_P(CueFile, StartsAndEndsSilent) {
  const auto samples = Samples();
  // Eight samples keep the two four-sample edges below from overlapping, and make front() and
  // back() valid.
  ASSERT_GE(samples.size(), 8u);
  EXPECT_EQ(samples.front(), 0x80);
  EXPECT_EQ(samples.back(), 0x80);
  for (std::size_t i = 0; i < 4; ++i) {
    EXPECT_LE(std::abs(samples[i] - 0x80), 4) << "sample " << i << " should still be fading in";
    EXPECT_LE(std::abs(samples[samples.size() - 1 - i] - 0x80), 4) << "sample " << i << " from the end";
  }
}

// Real sound, with headroom: heard, and never clipped at the 8-bit rails.
TEST_P(CueFile, AudibleWithoutClipping) {
  int loudest = 0;
  // Unsigned 8-bit sound rests at 0x80, so loudness is the distance from there. A limit of 120
  // allows values from 8 to 248.
  for (std::uint8_t s : Samples()) loudest = std::max(loudest, std::abs(s - 0x80));
  EXPECT_LE(loudest, 120) << "keeps clear of the 8-bit rails";
  EXPECT_GE(loudest, 32) << "a cue that can hardly be heard";
}

TEST_P(CueFile, IsBuiltInByteForByte) {
  EXPECT_TRUE(std::ranges::equal(testing::BuiltInImage(GetParam().name), bytes_));
}

INSTANTIATE_TEST_SUITE_P(Cues, CueFile, ::testing::ValuesIn(CueFileRows()),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(BuiltInCues, AreExactlyTheFiveCues) {
  std::set<std::string> names;
  for (const CueImage& image : BuiltInCueImages()) names.insert(std::string(image.name));
  EXPECT_EQ(names, (std::set<std::string>{"BLACKWAVE", "M0WAVE", "M2WAVE", "WHITEWAVE", "WINWAVE"}));
}

// WINWAVE's "LIST" chunk is an "INFO" list of zero-terminated text fields that fill it exactly.
TEST(Winwave, InfoListNamesTheGame) {
  const auto bytes = testing::ReadBytes(CueFilePath("WINWAVE"));
  ASSERT_EQ(bytes.size(), 10788u);
  // The RIFF's end: 12 + 26 for "fmt " + 8 + 10634 for "data".
  const std::size_t list = 10680;
  ASSERT_EQ(IdAt(bytes, list), "LIST");
  ASSERT_EQ(IdAt(bytes, list + 8), "INFO");
  const std::size_t listEnd = list + 8 + U32At(bytes, list + 4);

  // The fields start after the 8-byte header and the 4-byte "INFO".
  const ChunkWalk fields = WalkChunks(bytes, list + 12, listEnd);
  EXPECT_EQ(fields.end, listEnd);
  std::map<std::string, std::string> texts;
  for (std::size_t i = 0; i < fields.chunks.size(); ++i) {
    const auto text = std::span(bytes).subspan(fields.offsets[i] + 8, fields.chunks[i].size);
    ASSERT_FALSE(text.empty());
    EXPECT_EQ(text.back(), 0) << fields.chunks[i].id << " must be zero-terminated";
    // The terminator is dropped, so the text compares equal to a plain literal.
    texts[fields.chunks[i].id] = std::string(text.begin(), text.end() - 1);
  }
  // A missing field yields an empty string here and fails the comparison.
  EXPECT_EQ(texts["INAM"], "Tilemoor");
}

TEST(CueGenerator, WritesTheCommittedFiles) {
  const auto folder = testing::TempPath("generated_cues");
  std::filesystem::create_directories(folder);
  // The quotes keep paths with spaces whole; only standard output is discarded, so errors still
  // show.
  const std::string command = std::string("\"") + TILEMOOR_MAKE_CUES + "\" \"" + folder.string() + "\" > /dev/null";
  ASSERT_EQ(std::system(command.c_str()), 0);
  for (const CueFileRow& row : CueFileRows()) {
    EXPECT_EQ(testing::ReadBytes(folder / (std::string(row.name) + ".wav")), testing::ReadBytes(CueFilePath(row.name)))
        << row.name << " differs from what tools/ writes; regenerate and commit the cues";
  }
  std::filesystem::remove_all(folder);
}

}  // namespace
}  // namespace tilemoor
