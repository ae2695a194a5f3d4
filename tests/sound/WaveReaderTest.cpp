// The RIFF WAVE reader: what it refuses, what it accepts, and that the extent it yields is the
// "data" chunk inside the RIFF's declared extent - on hand-made images and on the real cues.

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "CueImages.h"
#include "TestFiles.h"
#include "WaveReader.h"

namespace tilemoor {

// Lets gtest show the problem by name when a comparison fails. The value itself is the index, so
// the names must stand in the order of the enumerators. It sits in tilemoor, not in the unnamed
// namespace below, because gtest finds it by argument-dependent lookup.
void PrintTo(WaveProblem problem, std::ostream* os) {
  static const char* const kNames[] = {"None",          "Truncated",   "NotRiffWave",      "ChunkPastEnd",
                                       "MissingFormat", "MissingData", "UnsupportedFormat"};
  *os << kNames[static_cast<int>(problem)];
}

namespace {

using Bytes = std::vector<std::uint8_t>;

// Little-endian, as RIFF stores its numbers: 8000 is 0x1F40 and goes out as 0x40, 0x1F.
void AppendU16(Bytes& out, std::uint16_t v) { out.insert(out.end(), {std::uint8_t(v), std::uint8_t(v >> 8)}); }
// Low half first, so the whole value is little-endian too: 8000 becomes 40 1F 00 00.
void AppendU32(Bytes& out, std::uint32_t v) {
  AppendU16(out, static_cast<std::uint16_t>(v));
  AppendU16(out, static_cast<std::uint16_t>(v >> 16));
}
void AppendText(Bytes& out, const std::string& text) { out.insert(out.end(), text.begin(), text.end()); }

// Takes the left side by value, so a chain such as Fmt() + Data() builds on its own buffer and
// leaves named operands unchanged.
Bytes operator+(Bytes a, const Bytes& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// A chunk with its pad byte; `declaredSize` makes its size field lie.
Bytes Chunk(const std::string& id, const Bytes& body, std::optional<std::uint32_t> declaredSize = {}) {
  // The size field leaves out the pad byte: five samples declare 5, yet the chunk takes 8 + 5 + 1
  // = 14 bytes. The pad follows the real body length, even when the declared size lies.
  Bytes out;
  AppendText(out, id);
  AppendU32(out, declaredSize.value_or(static_cast<std::uint32_t>(body.size())));
  out = out + body;
  if (body.size() % 2 != 0) out.push_back(0);
  return out;
}

// The defaults describe the format the reader accepts. Rows override single fields with designated
// initializers, so this must stay an aggregate, and initializers must follow the order of the
// fields.
struct Format {
  std::uint16_t tag = 1;
  std::uint16_t channels = 1;
  std::uint32_t rate = 8000;
  std::uint16_t blockAlign = 1;
  std::uint16_t bits = 8;
  std::size_t size = 18;  // 16 = plain PCM description, 18 = with the extra-size field
};

// Sixteen bytes are written field by field, then the body is brought to f.size with zeros: 18 adds
// an extra-size field of 0, and 40 adds 24 zero bytes.
Bytes Fmt(const Format& f = {}) {
  Bytes body;
  AppendU16(body, f.tag);
  AppendU16(body, f.channels);
  AppendU32(body, f.rate);
  AppendU32(body, f.rate * f.blockAlign);
  AppendU16(body, f.blockAlign);
  AppendU16(body, f.bits);
  body.resize(f.size, 0);
  return Chunk("fmt ", body);
}

const Bytes kSamples = {0x80, 0x9A, 0xB0, 0x9A, 0x80};  // odd on purpose: "data" takes a pad byte

Bytes Data(const Bytes& samples = kSamples) { return Chunk("data", samples); }

// "RIFF" <size> "WAVE" + chunks; the size covers the chunks unless `declaredSize` says otherwise.
Bytes Riff(const Bytes& chunks, std::optional<std::uint32_t> declaredSize = {}, const std::string& riff = "RIFF",
           const std::string& form = "WAVE") {
  // The declared size counts the form and the chunks but not the first 8 bytes, so the RIFF ends
  // at size + 8. Bytes that a caller appends to the result therefore lie behind its end.
  Bytes out;
  AppendText(out, riff);
  AppendU32(out, declaredSize.value_or(static_cast<std::uint32_t>(chunks.size() + 4)));
  AppendText(out, form);
  return out + chunks;
}

// 52 bytes: a 12-byte RIFF header, 26 bytes of "fmt " and 14 of "data", whose samples start at
// offset 46.
Bytes Valid() { return Riff(Fmt() + Data()); }

// The count must not exceed the size of the bytes; nothing here checks it.
Bytes FirstBytes(const Bytes& bytes, std::size_t count) { return Bytes(bytes.begin(), bytes.begin() + count); }

struct RefusedRow {
  const char* what;
  Bytes image;
  WaveProblem problem;
};

std::vector<RefusedRow> RefusedRows() {
  // The correct RIFF size, 52 - 8 = 44, from which the rows below step away. With size + 1 the
  // RIFF would end at 53, past the image. With size - 4 it ends at 48, inside the samples at 46 to
  // 50, while the image still holds them all.
  const auto size = static_cast<std::uint32_t>(Valid().size() - 8);
  // The huge sizes also guard against wrapping sums: a "fmt " body starts at offset 20, and 20 +
  // 0xFFFFFFF9 is 13 in 32 bits, which would seem to lie inside the RIFF.
  return {
      {"empty", {}, WaveProblem::Truncated},
      {"shorter than a RIFF header", FirstBytes(Valid(), 11), WaveProblem::Truncated},
      {"cut in the middle of the data", FirstBytes(Valid(), Valid().size() - 3), WaveProblem::Truncated},
      {"RIFF size one past the image", Riff(Fmt() + Data(), size + 1), WaveProblem::Truncated},
      {"RIFF size at its maximum", Riff(Fmt() + Data(), 0xFFFFFFFF), WaveProblem::Truncated},
      {"RIFF size too small to hold WAVE", Riff(Fmt() + Data(), 3), WaveProblem::NotRiffWave},
      {"big-endian RIFX", Riff(Fmt() + Data(), {}, "RIFX"), WaveProblem::NotRiffWave},
      {"RIFF of another form", Riff(Fmt() + Data(), {}, "RIFF", "AVI "), WaveProblem::NotRiffWave},
      {"data runs past the RIFF's end into bytes behind it", Riff(Fmt() + Data(), size - 4), WaveProblem::ChunkPastEnd},
      {"data size at its maximum", Riff(Fmt() + Chunk("data", kSamples, 0xFFFFFFFF)), WaveProblem::ChunkPastEnd},
      {"fmt size near its maximum", Riff(Chunk("fmt ", Bytes(18), 0xFFFFFFF9) + Data()), WaveProblem::ChunkPastEnd},
      {"a stray partial chunk header at the RIFF's end", Riff(Fmt() + Data() + Bytes{'L', 'I', 'S'}),
       WaveProblem::ChunkPastEnd},
      {"no fmt", Riff(Data()), WaveProblem::MissingFormat},
      {"fmt id in the wrong case", Riff(Chunk("FMT ", Bytes(18)) + Data()), WaveProblem::MissingFormat},
      {"no data", Riff(Fmt()), WaveProblem::MissingData},
      {"data only behind the RIFF's end", Riff(Fmt()) + Data(), WaveProblem::MissingData},
      {"fmt too short for a PCM description", Riff(Chunk("fmt ", Bytes(14, 1)) + Data()),
       WaveProblem::UnsupportedFormat},
      {"ADPCM", Riff(Fmt({.tag = 2}) + Data()), WaveProblem::UnsupportedFormat},
      {"floating point", Riff(Fmt({.tag = 3, .blockAlign = 4, .bits = 32}) + Data()), WaveProblem::UnsupportedFormat},
      {"extensible format", Riff(Fmt({.tag = 0xFFFE, .size = 40}) + Data()), WaveProblem::UnsupportedFormat},
      {"stereo", Riff(Fmt({.channels = 2, .blockAlign = 2}) + Data()), WaveProblem::UnsupportedFormat},
      {"16-bit", Riff(Fmt({.blockAlign = 2, .bits = 16}) + Data()), WaveProblem::UnsupportedFormat},
      {"8-bit mono with a block align of 2", Riff(Fmt({.blockAlign = 2}) + Data()), WaveProblem::UnsupportedFormat},
  };
}

// A refusal must also yield no samples, so a caller that ignores the problem has nothing to play.
TEST(WaveReader, RefusesMalformedImages) {
  for (const RefusedRow& row : RefusedRows()) {
    SCOPED_TRACE(row.what);
    const WaveSamples wave = ReadWave(row.image);
    EXPECT_EQ(wave.problem, row.problem);
    EXPECT_FALSE(wave.Usable());
    EXPECT_TRUE(wave.samples.empty());
  }
}

// The rate has a default so that only the row about another rate needs to give one.
struct AcceptedRow {
  const char* what;
  Bytes image;
  Bytes samples;
  std::uint32_t rate = 8000;
};

std::vector<AcceptedRow> AcceptedRows() {
  // Differs from kSamples, so that playing or appending the wrong data chunk would show.
  const Bytes other = {0x10, 0x20};
  // Riff() computes its size from the shortened chunk, so the RIFF ends right after the fifth
  // sample. A reader that insisted on the pad byte would look one byte past that end.
  const Bytes dataWithoutPad = FirstBytes(Data(), Data().size() - 1);
  return {
      {"18-byte fmt, data", Valid(), kSamples},
      {"16-byte fmt, fact, data", Riff(Fmt({.size = 16}) + Chunk("fact", {5, 0, 0, 0}) + Data()), kSamples},
      {"data before fmt", Riff(Data() + Fmt()), kSamples},
      {"an odd unknown chunk and its pad byte first", Riff(Chunk("junk", {1, 2, 3}) + Fmt() + Data()), kSamples},
      {"odd data without its pad byte at the very end", Riff(Fmt() + dataWithoutPad), kSamples},
      {"a second data chunk is not played", Riff(Fmt() + Data() + Data(other)), kSamples},
      {"chunks behind the RIFF's end are not played", Riff(Fmt() + Data()) + Chunk("LIST", {1, 2}) + Data(other),
       kSamples},
      {"empty data", Riff(Fmt() + Data({})), {}},
      {"another sample rate", Riff(Fmt({.rate = 11025}) + Data()), kSamples, 11025},
  };
}

TEST(WaveReader, AcceptsWellFormedVariants) {
  for (const AcceptedRow& row : AcceptedRows()) {
    SCOPED_TRACE(row.what);
    const WaveSamples wave = ReadWave(row.image);
    ASSERT_EQ(wave.problem, WaveProblem::None);
    EXPECT_EQ(Bytes(wave.samples.begin(), wave.samples.end()), row.samples);
    EXPECT_EQ(wave.sampleRate, row.rate);
    // The samples must be a view into the image, not a copy elsewhere. An empty view is exempt, as
    // it need not point into the image.
    if (!row.samples.empty()) {
      EXPECT_GE(wave.samples.data(), row.image.data());
      EXPECT_LE(wave.samples.data() + wave.samples.size(), row.image.data() + row.image.size());
    }
  }
}

// How each real cue ends: which bytes follow its samples up to the end of the file.
struct CueEndRow {
  const char* name;
  std::size_t sampleCount;
  std::size_t bytesAfterSamples;  // pad byte and chunks behind the RIFF's end
};

// Without this gtest would print the row as raw bytes.
void PrintTo(const CueEndRow& row, std::ostream* os) { *os << row.name; }

class WaveReaderOnCues : public ::testing::TestWithParam<CueEndRow> {
 protected:
  std::span<const std::uint8_t> Image() const { return testing::BuiltInImage(GetParam().name); }
};

TEST_P(WaveReaderOnCues, YieldsTheDataChunk) {
  // The whole file, including whatever follows the RIFF's end.
  const auto image = Image();
  const WaveSamples wave = ReadWave(image);
  ASSERT_TRUE(wave.Usable());
  EXPECT_EQ(wave.sampleRate, 8000u);
  EXPECT_EQ(wave.samples.size(), GetParam().sampleCount);
  // Together with the sample count this fixes where the samples start as well as where they end.
  EXPECT_EQ(wave.samples.data() + wave.samples.size(), image.data() + image.size() - GetParam().bytesAfterSamples);
  EXPECT_LE(wave.samples.data() + wave.samples.size(), image.data() + testing::U32At(image, 4) + 8);
}

// Every prefix of a cue, each in a buffer of exactly its length (so a sanitizer build catches any
// read past it): refused while the RIFF's declared extent is incomplete, the same samples after.
TEST_P(WaveReaderOnCues, RefusesEveryTruncation) {
  const auto image = Image();
  const std::size_t riffEnd = testing::U32At(image, 4) + std::size_t{8};
  // An offset, not a pointer, because each prefix below lies in a buffer with its own address.
  const std::ptrdiff_t samplesAt = ReadWave(image).samples.data() - image.data();
  // Runs from the empty prefix up to and including the whole file. For BLACKWAVE, where nothing
  // follows the samples, the whole file is the only length accepted.
  for (std::size_t length = 0; length <= image.size(); ++length) {
    const Bytes prefix(image.begin(), image.begin() + static_cast<std::ptrdiff_t>(length));
    const WaveSamples wave = ReadWave(prefix);
    if (length < riffEnd) {
      ASSERT_EQ(wave.problem, WaveProblem::Truncated) << "length " << length;
    } else {
      ASSERT_TRUE(wave.Usable()) << "length " << length;
      ASSERT_EQ(wave.samples.data() - prefix.data(), samplesAt);
      ASSERT_EQ(wave.samples.size(), GetParam().sampleCount);
    }
  }
}

// Any single damaged header byte: whatever the reader makes of it, it never yields bytes outside
// the RIFF's declared extent.
TEST_P(WaveReaderOnCues, DamagedHeadersStayInRiff) {
  const auto image = Image();
  // The offset of the first sample, so each byte before the samples gets damaged, chunk ids and
  // sizes included.
  const std::size_t headerEnd = static_cast<std::size_t>(ReadWave(image).samples.data() - image.data());
  for (std::size_t at = 0; at < headerEnd; ++at) {
    for (std::uint8_t value : {0x00, 0x01, 0x7F, 0x80, 0xFE, 0xFF}) {
      Bytes damaged(image.begin(), image.end());
      damaged[at] = value;
      const WaveSamples wave = ReadWave(damaged);
      // Refusing is a valid answer, and so is accepting, since some damage leaves a readable image
      // or writes the value already there. Only accepted images have an extent to check.
      if (!wave.Usable()) continue;
      // Read from the damaged copy, because bytes 4 to 7 are the size field itself and may have
      // just changed.
      const std::size_t riffEnd = testing::U32At(damaged, 4) + std::size_t{8};
      ASSERT_GE(wave.samples.data(), damaged.data() + 12) << "byte " << at << " = " << int(value);
      ASSERT_LE(wave.samples.data() + wave.samples.size(), damaged.data() + riffEnd)
          << "byte " << at << " = " << int(value);
    }
  }
}

// The cue names serve as test names, which gtest limits to letters, digits and underscores.
// WHITEWAVE has an odd count, 491, so the one byte after its samples is the pad; M2WAVE and
// WINWAVE have even counts and need none.
INSTANTIATE_TEST_SUITE_P(Cues, WaveReaderOnCues,
                         ::testing::Values(CueEndRow{"BLACKWAVE", 772, 0}, CueEndRow{"M2WAVE", 554, 14},
                                           CueEndRow{"M0WAVE", 1672, 0}, CueEndRow{"WHITEWAVE", 491, 1},
                                           CueEndRow{"WINWAVE", 10634, 108}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace tilemoor
