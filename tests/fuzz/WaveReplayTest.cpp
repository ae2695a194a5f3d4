// The checks the fuzz target applies to ReadWave: that they catch answers breaking the reader's
// promise, and that the cues and every saved crash input pass them.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "TestFiles.h"
#include "WaveImageCheck.h"
#include "WaveReader.h"

namespace tilemoor::fuzz {
namespace {

using Bytes = std::vector<std::uint8_t>;

// "RIFF" (size 40) "WAVE", "fmt " (16: 8000 Hz 8-bit mono PCM), "data" (4), then 6 bytes behind
// the RIFF's declared extent.
const Bytes kImage = {'R',  'I',  'F', 'F', 40, 0, 0, 0, 'W',  'A',  'V',  'E',                     // 0
                      'f',  'm',  't', ' ', 16, 0, 0, 0, 1,    0,    1,    0,    0x40, 0x1F, 0, 0,  // 12
                      0x40, 0x1F, 0,   0,   1,  0, 8, 0,                                            // 28
                      'd',  'a',  't', 'a', 4,  0, 0, 0, 0x80, 0x90, 0xA0, 0x90,                    // 36, samples at 44
                      'J',  'U',  'N', 'K', 0,  0};                                                 // 48 = declared end
// 12 bytes of RIFF header, 8 + 16 of "fmt " chunk and 8 of "data" chunk header come before the
// first sample.
constexpr std::size_t kSamplesAt = 44;

WaveSamples Accepted(std::span<const std::uint8_t> samples) { return {WaveProblem::None, 8000, samples}; }

// The spans own nothing, so the buffers they point into must outlive the rows.
struct AnswerRow {
  const char* what;
  std::span<const std::uint8_t> image;
  WaveSamples answer;  // points into `image`, unless the row says otherwise
  const char* fault;   // what the check must say, nullptr for nothing
};

// These must match the check's wording exactly, as the test compares the text and not the
// pointers.
constexpr const char* kOutside = "the samples lie outside the RIFF's declared extent";
constexpr const char* kNotData = "the samples are not the body of a data chunk";

// Feeds FaultInAnswer handmade answers, each breaking one promise of the reader, beside sound ones
// that must raise no fault. Without this, a check that accepted everything would let the replay
// below pass.
TEST(WaveImageCheck, NamesTheFaultInAnAnswer) {
  const std::span<const std::uint8_t> image(kImage);
  // The same bytes at another address: the check has to judge where samples lie, not what they
  // contain.
  const Bytes elsewhere(kImage);
  // One byte less than the 12 a RIFF header takes.
  const Bytes tooShort(kImage.begin(), kImage.begin() + 11);
  Bytes riffTooLong(kImage);
  // The declared extent becomes 50 + 8 = 58 bytes, while the image has only 54.
  riffTooLong[4] = 50;
  Bytes notWave(kImage);
  notWave[8] = 'A';
  // The first row uses the reader's own answer as a good one, which means little unless the image
  // is accepted.
  ASSERT_TRUE(ReadWave(kImage).Usable());
  // The offsets sit right at the limits. Samples at 44 with length 5 end at 49, one past the
  // declared end of 48, yet still inside the 54-byte image. Samples at 45 with length 3 end
  // exactly at 48, so only their start is wrong. The empty span starts in the right place but is
  // not the chunk's whole body of 4 bytes.
  const std::vector<AnswerRow> rows = {
      {"the reader's own answer", kImage, ReadWave(image), nullptr},
      {"the data chunk's body", kImage, Accepted(image.subspan(kSamplesAt, 4)), nullptr},
      {"an empty first part of the data chunk's body", kImage, Accepted(image.subspan(kSamplesAt, 0)), kNotData},
      {"a refusal with nothing", kImage, {WaveProblem::MissingData, 0, {}}, nullptr},
      {"a refusal with samples",
       kImage,
       {WaveProblem::MissingData, 0, image.subspan(kSamplesAt, 4)},
       "a refused image yields samples"},
      {"a refusal with a sample rate",
       kImage,
       {WaveProblem::UnsupportedFormat, 8000, {}},
       "a refused image yields a sample rate"},
      {"samples in the RIFF header", kImage, Accepted(image.subspan(4, 4)), kOutside},
      {"samples running behind the declared end", kImage, Accepted(image.subspan(kSamplesAt, 5)), kOutside},
      {"samples wholly behind the declared end", kImage, Accepted(image.subspan(48, 4)), kOutside},
      {"samples one byte into the data chunk", kImage, Accepted(image.subspan(kSamplesAt + 1, 3)), kNotData},
      {"the fmt chunk's body", kImage, Accepted(image.subspan(20, 16)), kNotData},
      {"samples in another buffer", kImage, Accepted(std::span(elsewhere).subspan(kSamplesAt, 4)), kOutside},
      {"an acceptance of an image shorter than a header", tooShort, Accepted({}),
       "accepted an image shorter than a RIFF header"},
      {"an acceptance of an image without WAVE", notWave, Accepted(std::span(notWave).subspan(kSamplesAt, 4)),
       "accepted an image without a RIFF WAVE header"},
      {"an acceptance of an image shorter than its declared extent", riffTooLong,
       Accepted(std::span(riffTooLong).subspan(kSamplesAt, 4)),
       "accepted an image shorter than its RIFF's declared extent"},
  };
  for (const AnswerRow& row : rows) {
    SCOPED_TRACE(row.what);
    // EXPECT_STREQ takes two null pointers as equal and a null as different from any text, so rows
    // without a fault need no case of their own.
    EXPECT_STREQ(FaultInAnswer(row.image, row.answer), row.fault);
  }
}

// Looks in `dir` itself, not in its subdirectories, and returns the files in no particular order.
// `extension` includes the dot. A directory that cannot be opened throws, which fails the calling
// test.
std::vector<std::filesystem::path> FilesIn(const std::filesystem::path& dir, const std::string& extension) {
  std::vector<std::filesystem::path> files;
  for (const auto& entry : std::filesystem::directory_iterator(dir)) {
    if (entry.is_regular_file() && entry.path().extension() == extension) files.push_back(entry.path());
  }
  return files;
}

// The fuzzer's seeds, the five cues, pass and are accepted; the crash inputs it once found, kept
// as regressions/*.bin, pass now.
TEST(WaveReaderReplay, CuesAndCrashInputsPass) {
  const auto cues = FilesIn(TILEMOOR_SOUNDS_DIR, ".wav");
  // Guards the loop below, which would pass without checking anything if the directory held no
  // cues.
  ASSERT_EQ(cues.size(), 5u);
  for (const auto& path : cues) {
    const Bytes image = testing::ReadBytes(path);
    const char* fault = FaultInReading(image);
    // The message is built only when the check fails, so `fault` is not null when it is printed.
    EXPECT_EQ(fault, nullptr) << path << ": " << fault;
    EXPECT_TRUE(ReadWave(image).Usable()) << path;
  }
  // Crash inputs need only a faultless answer, not an accepted image: refusing one is fine. Their
  // number is not checked, so an empty directory passes.
  for (const auto& path : FilesIn(TILEMOOR_FUZZ_REGRESSIONS, ".bin")) {
    const char* fault = FaultInReading(testing::ReadBytes(path));
    EXPECT_EQ(fault, nullptr) << path << ": " << fault;
  }
}

}  // namespace
}  // namespace tilemoor::fuzz
