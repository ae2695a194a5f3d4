// The real SDL path. SDL's "disk" driver writes everything the device is given to a file, in the
// device's format - which here must be exactly ours, 8000 Hz unsigned 8-bit mono, since SDL may
// not change it - so the capture can be compared byte for byte with the cues. The "dummy" driver
// and a driver that does not exist stand in for a quiet machine and one without sound.

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "AllocationCounter.h"
#include "BuiltInCues.h"
#include "CuePlayer.h"
#include "SdlCueOutput.h"
#include "TestFiles.h"

namespace tilemoor {
namespace {

using namespace std::chrono_literals;
using Bytes = std::vector<std::uint8_t>;
using Clock = std::chrono::steady_clock;

constexpr std::uint8_t kSilence = 0x80;
constexpr auto kMargin = 100ms;  // for "about the cue's length" on a busy machine

std::span<const std::uint8_t> SamplesOf(std::string_view name) {
  const std::optional<Cue> cue = FindBuiltInCue(name);
  EXPECT_TRUE(cue.has_value()) << name;
  return cue ? cue->samples : std::span<const std::uint8_t>{};
}

std::size_t FirstNonSilence(std::span<const std::uint8_t> bytes) {
  return static_cast<std::size_t>(std::ranges::find_if(bytes, [](std::uint8_t b) { return b != kSilence; }) -
                                  bytes.begin());
}

::testing::AssertionResult AllSilence(std::span<const std::uint8_t> bytes, const char* where) {
  const std::size_t at = FirstNonSilence(bytes);
  if (at == bytes.size()) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "byte " << at << " " << where << " is " << int(bytes[at])
                                       << ", not silence";
}

// The capture is silence, then exactly `cue`, then silence (at least one byte of it, so that a
// pad byte or a trailing chunk played after the samples would show).
::testing::AssertionResult CueAmidSilence(std::span<const std::uint8_t> capture, std::span<const std::uint8_t> cue) {
  const std::size_t at = testing::Find(capture, cue);
  if (at == capture.size()) return ::testing::AssertionFailure() << "the cue's samples are not in the capture, whole";
  if (auto before = AllSilence(capture.first(at), "before the cue"); !before) return before;
  const auto after = capture.subspan(at + cue.size());
  if (after.empty()) return ::testing::AssertionFailure() << "no silence after the cue";
  return AllSilence(after, "after the cue");
}

// Plays through SDL's disk driver into a file of its own.
class DiskCapture : public ::testing::Test {
 protected:
  void SetUp() override {
    const std::string test = ::testing::UnitTest::GetInstance()->current_test_info()->name();
    path_ = testing::TempPath(std::to_string(std::hash<std::string>{}(test)) + ".raw");
    setenv("SDL_AUDIODRIVER", "disk", 1);
    setenv("SDL_DISKAUDIOFILE", path_.c_str(), 1);
    output_.emplace();
    ASSERT_TRUE(output_->IsOpen()) << "SDL's disk audio driver did not start";
    player_.emplace(*output_);
  }

  void TearDown() override {
    player_.reset();
    output_.reset();
    std::filesystem::remove(path_);
  }

  // Lets the sound settle into silence, closes the device and returns all it was given.
  Bytes Capture() {
    std::this_thread::sleep_for(150ms);
    player_.reset();
    output_.reset();
    return testing::ReadBytes(path_);
  }

  std::filesystem::path path_;
  std::optional<SdlCueOutput> output_;
  std::optional<CuePlayer> player_;
};

class DiskCaptureOfEachCue : public DiskCapture, public ::testing::WithParamInterface<const char*> {};

// Exactly the "data" chunk, in order: no pad byte (WHITEWAVE), none of the chunks behind the
// RIFF's end (M2WAVE, WINWAVE), no conversion.
TEST_P(DiskCaptureOfEachCue, HoldsExactlyTheCuesSamplesAmidSilence) {
  player_->PlaySoundResource(GetParam(), SND_SYNC);
  EXPECT_TRUE(CueAmidSilence(Capture(), SamplesOf(GetParam())));
}

INSTANTIATE_TEST_SUITE_P(Cues, DiskCaptureOfEachCue,
                         ::testing::Values("Blackwave", "m2wave", "m0wave", "whitewave", "winwave"),
                         [](const auto& info) { return std::string(info.param); });

struct CutOffRow {
  const char* second;
  int mode;
};

void PrintTo(const CutOffRow& row, std::ostream* os) { *os << row.second << " in mode " << row.mode; }

class DiskCaptureOfACutOff : public DiskCapture, public ::testing::WithParamInterface<CutOffRow> {};

// The opening jingle, cut off after a while by a second cue: the capture holds the jingle's
// beginning, directly followed by the whole second cue, and the jingle does not come back.
TEST_P(DiskCaptureOfACutOff, SecondCueCutsTheFirstWhereItStands) {
  player_->PlaySoundResource("winwave", SND_ASYNC);
  std::this_thread::sleep_for(300ms);
  player_->PlaySoundResource(GetParam().second, GetParam().mode);
  const Bytes capture = Capture();
  const auto first = SamplesOf("winwave");
  const auto second = SamplesOf(GetParam().second);

  const std::size_t at = testing::Find(capture, second);
  ASSERT_LT(at, capture.size()) << "the second cue is not in the capture, whole";
  EXPECT_TRUE(AllSilence(std::span(capture).subspan(at + second.size()), "after the second cue"));

  // The longest beginning of the jingle that ends right where the second cue starts.
  std::size_t played = std::min(at, first.size() - 1);
  while (played > 0 && !std::ranges::equal(std::span(capture).subspan(at - played, played), first.first(played))) {
    --played;
  }
  EXPECT_GT(played, 0u) << "the jingle's beginning does not lead up to the second cue";
  EXPECT_TRUE(AllSilence(std::span(capture).first(at - played), "before the jingle"));
  RecordProperty("jingle_samples_played", static_cast<int>(played));
}

INSTANTIATE_TEST_SUITE_P(Modes, DiskCaptureOfACutOff,
                         ::testing::Values(CutOffRow{"m2wave", SND_ASYNC}, CutOffRow{"whitewave", SND_SYNC}),
                         [](const auto& info) { return std::string(info.param.second); });

TEST_F(DiskCapture, SyncCallReturnsWhenTheCueHasPlayed) {
  const auto start = Clock::now();
  player_->PlaySoundResource("m0wave", SND_SYNC);  // 1672 samples: 209 ms
  const auto took = Clock::now() - start;
  EXPECT_GE(took, 209ms);
  EXPECT_LT(took, 209ms + kMargin);
  EXPECT_TRUE(CueAmidSilence(Capture(), SamplesOf("m0wave")));
}

// Redirects this process's stderr into a file while it exists.
class StderrCapture {
 public:
  StderrCapture() : path_(testing::TempPath("stderr")) {
    std::fflush(stderr);
    saved_ = dup(2);
    std::FILE* file = std::fopen(path_.c_str(), "w");
    dup2(fileno(file), 2);
    std::fclose(file);
  }
  ~StderrCapture() { Restore(); std::filesystem::remove(path_); }

  std::string Text() {
    Restore();
    const Bytes bytes = testing::ReadBytes(path_);
    return std::string(bytes.begin(), bytes.end());
  }

 private:
  void Restore() {
    if (saved_ < 0) return;
    std::fflush(stderr);
    dup2(saved_, 2);
    close(saved_);
    saved_ = -1;
  }
  std::filesystem::path path_;
  int saved_ = -1;
};

// What the game plays in a short session: start-up, "Start", three moves (the last one winning),
// and "End".
void PlayTheGamesCues(CuePlayer& player) {
  player.PlaySoundResource("winwave", SND_ASYNC);
  player.PlaySoundResource("m2wave", SND_ASYNC);
  player.PlaySoundResource("Blackwave", SND_ASYNC);
  player.PlaySoundResource("Blackwave", SND_ASYNC);
  player.PlaySoundResource("whitewave", SND_SYNC);
  player.PlaySoundResource("Blackwave", SND_ASYNC);
  player.PlaySoundResource("m0wave", SND_SYNC);
}

TEST(SdlCueOutput, PlaysTheGamesCuesThroughTheDummyDriverQuietlyAndInTime) {
  setenv("SDL_AUDIODRIVER", "dummy", 1);
  StderrCapture stderrCapture;
  Clock::duration took{};
  {
    SdlCueOutput output;
    ASSERT_TRUE(output.IsOpen());
    CuePlayer player(output);
    const auto start = Clock::now();
    PlayTheGamesCues(player);
    took = Clock::now() - start;
  }
  EXPECT_EQ(stderrCapture.Text(), "");
  EXPECT_GE(took, 270ms) << "the two sync cues, 61 ms and 209 ms";
  EXPECT_LT(took, 270ms + kMargin);
}

TEST(SdlCueOutput, PlaysCuesWithoutAllocating) {
  setenv("SDL_AUDIODRIVER", "dummy", 1);
  SdlCueOutput output;
  ASSERT_TRUE(output.IsOpen());
  CuePlayer player(output);
  player.PlaySoundResource("Blackwave", SND_ASYNC);  // the first call may set things up
  testing::AllocationCounter allocations;
  PlayTheGamesCues(player);
  EXPECT_EQ(allocations.Count(), 0u);
}

// An idle game holds no audio device: it closes a little while after the last cue has ended, and
// the next cue opens it again and is played whole, in time.
TEST(SdlCueOutput, ClosesTheDeviceWhenQuietAndReopensItForTheNextCue) {
  setenv("SDL_AUDIODRIVER", "dummy", 1);
  SdlCueOutput output;
  ASSERT_TRUE(output.IsOpen());
  CuePlayer player(output);
  player.PlaySoundResource("Blackwave", SND_ASYNC);
  std::this_thread::sleep_for(1s);
  EXPECT_TRUE(output.DeviceOpen()) << "closed too soon after a cue";
  const auto closedBy = Clock::now() + 3s;
  while (output.DeviceOpen() && Clock::now() < closedBy) std::this_thread::sleep_for(50ms);
  EXPECT_FALSE(output.DeviceOpen()) << "still open long after the last cue";

  const auto start = Clock::now();
  player.PlaySoundResource("m0wave", SND_SYNC);
  const auto took = Clock::now() - start;
  EXPECT_TRUE(output.DeviceOpen());
  EXPECT_GE(took, 209ms);
  EXPECT_LT(took, 209ms + kMargin);
}

// Without sound the game runs on silently: no crash, no hang, at most one line on stderr for the
// whole run, however often audio fails to start. Each row runs in a child process of its own.
struct NoSoundRow {
  const char* what;
  const char* driver;
  const char* device;  // for ALSA: a card that does not exist
};

void PrintTo(const NoSoundRow& row, std::ostream* os) { *os << row.what; }

class WithoutSound : public ::testing::TestWithParam<NoSoundRow> {};

TEST_P(WithoutSound, GameRunsSilentlyWithAtMostOneLineOnStderr) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        setenv("SDL_AUDIODRIVER", GetParam().driver, 1);
        if (GetParam().device != nullptr) setenv("AUDIODEV", GetParam().device, 1);
        for (int attempt = 0; attempt < 3; ++attempt) {
          SdlCueOutput output;
          if (output.IsOpen()) std::exit(3);
          CuePlayer player(output);
          PlayTheGamesCues(player);
        }
        std::exit(0);
      },
      ::testing::ExitedWithCode(0), "^([^\n]*\n)?$");
}

INSTANTIATE_TEST_SUITE_P(Drivers, WithoutSound,
                         ::testing::Values(NoSoundRow{"NoSuchDriver", "nonexistent", nullptr},
                                           NoSoundRow{"AlsaWithNoSuchCard", "alsa", "hw:99"}),
                         [](const auto& info) { return std::string(info.param.what); });

// The game may end while its opening jingle still plays; the output closes the device at exit.
TEST(SdlCueOutput, ExitsCleanlyWhileACueIsPlaying) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        static SdlCueOutput output;
        static CuePlayer player(output);
        player.PlaySoundResource("winwave", SND_ASYNC);
        std::this_thread::sleep_for(100ms);
        std::exit(0);
      },
      ::testing::ExitedWithCode(0), "^$");
}

// SDL must not take over Ctrl+C or SIGTERM: with a cue playing, either still ends the program.
class EndedBySignal : public ::testing::TestWithParam<int> {};

TEST_P(EndedBySignal, WhileACueIsPlaying) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        SdlCueOutput output;
        CuePlayer player(output);
        player.PlaySoundResource("winwave", SND_ASYNC);
        std::raise(GetParam());
        std::this_thread::sleep_for(2s);
        std::exit(0);
      },
      ::testing::KilledBySignal(GetParam()), "");
}

INSTANTIATE_TEST_SUITE_P(Signals, EndedBySignal, ::testing::Values(SIGINT, SIGTERM),
                         [](const auto& info) { return std::string(info.param == SIGINT ? "SIGINT" : "SIGTERM"); });

}  // namespace
}  // namespace tilemoor
