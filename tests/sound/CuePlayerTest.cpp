// The player's rules, with a recording output in place of the speakers: which cue a name finds,
// what a missing name does, the two modes, and a new cue cutting off the one still sounding.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "BuiltInCues.h"
#include "CueImages.h"
#include "CuePlayer.h"
#include "RecordingCueOutput.h"
#include "WaveReader.h"

namespace tilemoor {
namespace {

using testing::BuiltInImage;

TEST(CuePlayer, FindsCueInAnyLetterCase) {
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

// A name with no cue behind it plays nothing, and neither cuts off nor waits for the cue that
// still sounds.
TEST(CuePlayer, IgnoresNamesWithoutACue) {
  const char* const names[] = {"",           "m1wave",   "m0wav", "m0wavee",   " m0wave", "m0wave ",
                               "m0wave.wav", "MAINICON", "wave",  "winwave\n", nullptr};
  for (const char* name : names) {
    SCOPED_TRACE(name == nullptr ? "(no name)" : name);
    for (int mode : {SND_SYNC, SND_ASYNC}) {
      RecordingCueOutput output;
      CuePlayer player(output);
      player.PlaySoundResource("winwave", SND_ASYNC);
      player.PlaySoundResource(name, mode);
      ASSERT_EQ(output.Plays().size(), 1u);
      EXPECT_EQ(output.Plays()[0].mode, SND_ASYNC);
      EXPECT_FALSE(output.Plays()[0].cutOff);
    }
  }
}

// A cue whose image is malformed is skipped exactly like a missing one.
TEST(CuePlayer, SkipsAMalformedImage) {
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
TEST(CuePlayer, WaitsOnlyInSyncMode) {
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

// A new cue cuts off the one still sounding, in either mode. A cue that was waited for has ended.
TEST(CuePlayer, NewCueCutsOffTheSoundingOne) {
  RecordingCueOutput output(RecordingCueOutput::Timing::RealTime);
  CuePlayer player(output);
  player.PlaySoundResource("winwave", SND_ASYNC);
  player.PlaySoundResource("Blackwave", SND_ASYNC);
  player.PlaySoundResource("whitewave", SND_SYNC);  // cutting off the tap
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
  for (std::size_t i = 0; i < plays.size(); ++i) EXPECT_EQ(plays[i].sequence, i);
}

}  // namespace
}  // namespace tilemoor
