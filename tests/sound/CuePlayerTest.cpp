// The player's rules, with a recording output in place of SDL: which cue a name finds, what a
// missing name does, the two modes, and a new cue cutting off the one still sounding.

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "BuiltInCues.h"
#include "CuePlayer.h"
#include "RecordingCueOutput.h"
#include "WaveReader.h"

namespace tilemoor {
namespace {

using std::chrono::milliseconds;
using Clock = std::chrono::steady_clock;

// A margin for "returns at once" and "not much longer than the cue", loose enough for a busy machine.
constexpr milliseconds kMargin{100};

std::span<const std::uint8_t> BuiltInImage(std::string_view name) {
  for (const CueImage& image : BuiltInCueImages()) {
    if (image.name == name) return image.bytes;
  }
  return {};
}

Clock::duration TimeOf(CuePlayer& player, const char* name, int mode) {
  const auto start = Clock::now();
  player.PlaySoundResource(name, mode);
  return Clock::now() - start;
}

TEST(CuePlayer, FindsEachCueWhateverTheLetterCaseAndPlaysItInPlace) {
  struct Row {
    const char* name;
    const char* cue;
  };
  const Row rows[] = {{"Blackwave", "BLACKWAVE"}, {"m2wave", "M2WAVE"},       {"m0wave", "M0WAVE"},
                      {"whitewave", "WHITEWAVE"}, {"winwave", "WINWAVE"},     {"WINWAVE", "WINWAVE"},
                      {"wInWaVe", "WINWAVE"},     {"BlackWave", "BLACKWAVE"}, {"M0WAVE", "M0WAVE"}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    RecordingCueOutput output;
    CuePlayer player(output);
    player.PlaySoundResource(row.name, SND_ASYNC);
    ASSERT_EQ(output.Plays().size(), 1u);
    const RecordedCue& played = output.Plays()[0];
    EXPECT_EQ(played.name, row.cue);
    // The very bytes of the built-in image's "data" chunk, not a copy.
    const WaveSamples wave = ReadWave(BuiltInImage(row.cue));
    EXPECT_EQ(played.samples.data(), wave.samples.data());
    EXPECT_EQ(played.samples.size(), wave.samples.size());
  }
}

TEST(CuePlayer, DoesNothingForANameWithNoCueBehindIt) {
  const char* const names[] = {"", "m1wave", "m0wav", "m0wavee", " m0wave", "m0wave ", "m0wave.wav",
                               "MAINICON", "wave", "winwave\n", nullptr};
  for (const char* name : names) {
    SCOPED_TRACE(name == nullptr ? "(no name)" : name);
    for (int mode : {SND_SYNC, SND_ASYNC}) {
      RecordingCueOutput output(RecordingCueOutput::Timing::RealTime);
      CuePlayer player(output);
      EXPECT_LT(TimeOf(player, name, mode), kMargin);
      EXPECT_TRUE(output.Plays().empty());
    }
  }
}

// A cue whose image is malformed is skipped exactly like a missing one.
TEST(CuePlayer, TreatsAMalformedImageAsMissing) {
  const auto good = BuiltInImage("BLACKWAVE");
  const CueImage images[] = {{"CUT", good.first(good.size() - 10)}, {"GOOD", good}};
  RecordingCueOutput output;
  CuePlayer player(output, images);
  player.PlaySoundResource("cut", SND_SYNC);
  player.PlaySoundResource("cut", SND_ASYNC);
  EXPECT_TRUE(output.Plays().empty());
  player.PlaySoundResource("good", SND_ASYNC);
  ASSERT_EQ(output.Plays().size(), 1u);
  EXPECT_EQ(output.Plays()[0].name, "GOOD");
}

// The game's own calls: only mode 0 waits for the cue; any other mode plays in the background.
TEST(CuePlayer, WaitsForTheCueOnlyInSyncMode) {
  struct Row {
    const char* name;
    int mode;
    int recordedMode;
  };
  const Row rows[] = {{"winwave", SND_ASYNC, SND_ASYNC}, {"Blackwave", SND_ASYNC, SND_ASYNC},
                      {"m2wave", SND_ASYNC, SND_ASYNC},  {"m0wave", SND_SYNC, SND_SYNC},
                      {"whitewave", SND_SYNC, SND_SYNC}, {"m2wave", 5, SND_ASYNC}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    RecordingCueOutput output;
    CuePlayer player(output);
    player.PlaySoundResource(row.name, row.mode);
    ASSERT_EQ(output.Plays().size(), 1u);
    EXPECT_EQ(output.Plays()[0].mode, row.recordedMode);
  }
}

TEST(CuePlayer, SyncCallLastsTheCuesLengthAndAsyncCallReturnsAtOnce) {
  RecordingCueOutput output(RecordingCueOutput::Timing::RealTime);
  CuePlayer player(output);
  const auto sync = TimeOf(player, "m0wave", SND_SYNC);  // 1672 samples: 209 ms
  EXPECT_GE(sync, milliseconds(209));
  EXPECT_LT(sync, milliseconds(209) + kMargin);
  EXPECT_LT(TimeOf(player, "winwave", SND_ASYNC), kMargin);  // 1.33 s of sound
}

// A new cue cuts off the one still sounding, in either mode; the sync call then waits for its own
// cue only, not for what remained of the earlier one. A cue that was waited for has ended.
TEST(CuePlayer, ANewCueCutsOffTheOneStillSoundingInEitherMode) {
  RecordingCueOutput output(RecordingCueOutput::Timing::RealTime);
  CuePlayer player(output);
  player.PlaySoundResource("winwave", SND_ASYNC);
  player.PlaySoundResource("Blackwave", SND_ASYNC);
  const auto sync = TimeOf(player, "whitewave", SND_SYNC);  // 61 ms, cutting off the tap
  player.PlaySoundResource("m2wave", SND_ASYNC);

  ASSERT_EQ(output.Plays().size(), 4u);
  const auto& plays = output.Plays();
  EXPECT_EQ(plays[0].name, "WINWAVE");
  EXPECT_TRUE(plays[0].cutOff);
  EXPECT_EQ(plays[1].name, "BLACKWAVE");
  EXPECT_TRUE(plays[1].cutOff);
  EXPECT_EQ(plays[2].name, "WHITEWAVE");
  EXPECT_FALSE(plays[2].cutOff);
  EXPECT_FALSE(plays[3].cutOff);
  EXPECT_LT(sync, milliseconds(61) + kMargin);
  for (std::size_t i = 0; i < plays.size(); ++i) EXPECT_EQ(plays[i].sequence, i);
}

TEST(RecordingCueOutput, RunsTheCallbackOnEveryPlayBeforeASyncCallReturns) {
  RecordingCueOutput output;
  CuePlayer player(output);
  std::vector<std::string> events;
  output.OnPlay([&events](const RecordedCue& cue) { events.push_back("play " + cue.name); });
  player.PlaySoundResource("whitewave", SND_SYNC);
  events.push_back("returned");
  player.PlaySoundResource("nothing", SND_ASYNC);
  player.PlaySoundResource("Blackwave", SND_ASYNC);
  EXPECT_EQ(events, (std::vector<std::string>{"play WHITEWAVE", "returned", "play BLACKWAVE"}));
}

TEST(RecordingCueOutput, NeitherSleepsWhenInstantNorCountsAWaitedCueAsCutOff) {
  RecordingCueOutput output(RecordingCueOutput::Timing::Instant);
  CuePlayer player(output);
  EXPECT_LT(TimeOf(player, "m0wave", SND_SYNC), kMargin);
  player.PlaySoundResource("m2wave", SND_ASYNC);
  ASSERT_EQ(output.Plays().size(), 2u);
  EXPECT_FALSE(output.Plays()[0].cutOff);
  EXPECT_EQ(output.Plays()[0].mode, SND_SYNC);
  EXPECT_LE(output.Plays()[0].playedAt, output.Plays()[1].playedAt);
}

}  // namespace
}  // namespace tilemoor
