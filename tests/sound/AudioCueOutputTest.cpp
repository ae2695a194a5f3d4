// The sound output. TILEMOOR_AUDIO=file:PATH writes every sample as it would be heard to a file,
// so the capture can be compared byte for byte with the cues; "none" plays into nothing in real
// time, and a backend that does not exist stands in for a machine without sound. The fake
// backends of tests/support show the device's side: one that never answers, one slow to open,
// one that plays out late.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <latch>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "AllocationCounter.h"
#include "AudioCueOutput.h"
#include "BuiltInCues.h"
#include "CuePlayer.h"
#include "FakeAudioDevices.h"
#include "OutputStatusPrinting.h"
#include "TestFiles.h"

namespace tilemoor {
namespace {

using namespace std::chrono_literals;
using Bytes = std::vector<std::uint8_t>;
using Clock = std::chrono::steady_clock;
using Status = AudioCueOutput::Status;
using Device = AudioCueOutput::Device;
using CueEnd = AudioCueOutput::CueEnd;

// Where a test asks whether a cue ended because it was heard, a cap this long keeps a busy
// machine from passing for one that gave up: "heard" then cannot come from reaching the cap.
constexpr auto kPatientCap = std::chrono::milliseconds(10s);
// The output takes a cue as heard once the device says it will be within a millisecond: the
// cue's last few samples may still be in the device.
constexpr auto kHeardWithin = 1ms;
constexpr std::size_t kHeardWithinSamples = kCueSampleRate * kHeardWithin / 1s;
using testing::DeviceLog;
using testing::FakeBackend;
using testing::Gate;
using testing::kHang;

// Polls `holds` until it is true; false when it still is not after kHang. For what nothing
// announces: whether the device is open, whether the sound thread waits for the release, how much
// the capture file holds. What the fake devices do is waited for at their gate and in their log.
bool Eventually(const std::function<bool()>& holds) {
  const auto giveUpAt = Clock::now() + kHang;
  while (!holds()) {
    if (Clock::now() >= giveUpAt) return false;
    std::this_thread::sleep_for(1ms);
  }
  return true;
}

std::span<const std::uint8_t> SamplesOf(std::string_view name) {
  const std::optional<Cue> cue = FindBuiltInCue(name);
  EXPECT_TRUE(cue.has_value()) << name;
  return cue ? cue->samples : std::span<const std::uint8_t>{};
}

// The capture is exactly `cue`: nothing before it, and nothing after (no pad byte, no trailing chunk).
::testing::AssertionResult ExactlyTheCue(std::span<const std::uint8_t> capture, std::span<const std::uint8_t> cue) {
  if (std::ranges::equal(capture, cue)) return ::testing::AssertionSuccess();
  const std::size_t at = testing::Find(capture, cue);
  if (at == capture.size()) return ::testing::AssertionFailure() << "the cue's samples are not in the capture, whole";
  return ::testing::AssertionFailure() << "the capture holds " << at << " samples before the cue and "
                                       << capture.size() - at - cue.size() << " after it";
}

// When, by its own clock, a capture device will have played all it was given; the latest it said.
using AllHeardAt = std::atomic<Clock::time_point>;

// A device of the system backend, watched: it notes when all it was given will have been heard,
// and when closed it first lets that be heard, as a listener hears the last cue out - whatever the
// output gave it and did not cut off reaches the capture file.
class WatchedDevice : public AudioDevice {
 public:
  WatchedDevice(std::unique_ptr<AudioDevice> device, std::shared_ptr<AllHeardAt> heardBy)
      : device_(std::move(device)), heardBy_(std::move(heardBy)) {}
  ~WatchedDevice() override {
    const auto unheard = [&] { return device_->Push() ? device_->Unheard() : std::nullopt; };
    for (auto pending = unheard(); pending && *pending > 0ns; pending = unheard()) {
      std::this_thread::sleep_for(*pending);
    }
  }
  bool Write(std::span<const std::uint8_t> samples) override { return device_->Write(samples); }
  bool Flush() override { return device_->Flush(); }
  bool Push() override { return device_->Push(); }
  std::optional<std::chrono::nanoseconds> Unheard() const override {
    const Clock::time_point asked = Clock::now();  // so that a slow answer makes it no later
    const std::optional<std::chrono::nanoseconds> pending = device_->Unheard();
    if (pending) heardBy_->store(asked + std::chrono::duration_cast<Clock::duration>(*pending));
    return pending;
  }

 private:
  std::unique_ptr<AudioDevice> device_;
  std::shared_ptr<AllHeardAt> heardBy_;
};

class WatchedBackend : public AudioBackend {
 public:
  explicit WatchedBackend(std::shared_ptr<AllHeardAt> heardBy) : heardBy_(std::move(heardBy)) {}
  std::unique_ptr<AudioDevice> Open(std::string& whyNot) override {
    std::unique_ptr<AudioDevice> device = system_->Open(whyNot);
    if (!device) return nullptr;
    return std::make_unique<WatchedDevice>(std::move(device), heardBy_);
  }

 private:
  std::unique_ptr<AudioBackend> system_ = SystemAudioBackend();
  std::shared_ptr<AllHeardAt> heardBy_;
};

// Plays into a capture file of its own, named by `tag`.
class DiskCapture {
 public:
  explicit DiskCapture(const std::string& tag) : path_(testing::TempPath(tag + ".raw")) {
    setenv("TILEMOOR_AUDIO", ("file:" + path_.string()).c_str(), 1);
    output_.emplace(std::make_unique<WatchedBackend>(heardBy_), kPatientCap);
    player_.emplace(*output_);
  }
  ~DiskCapture() {
    player_.reset();
    output_.reset();
    std::filesystem::remove(path_);
  }
  DiskCapture(const DiskCapture&) = delete;
  DiskCapture& operator=(const DiskCapture&) = delete;

  CuePlayer& Player() { return *player_; }
  AudioCueOutput& Output() { return *output_; }

  // How much has been heard so far.
  std::uintmax_t BytesHeardSoFar() const {
    std::error_code none;
    const std::uintmax_t size = std::filesystem::file_size(path_, none);
    return none ? 0 : size;
  }
  // When, as the device last said, all it had been given will have been heard; the end of time
  // while it has not said.
  Clock::time_point HeardBy() const { return heardBy_->load(); }

  // Lets the sound settle into silence (the latest cue heard to its end), closes the device and
  // returns all it was given.
  Bytes Capture() {
    output_->WaitUntilDone();
    player_.reset();
    output_.reset();
    return testing::ReadBytes(path_);
  }

 private:
  std::filesystem::path path_;
  std::shared_ptr<AllHeardAt> heardBy_ = std::make_shared<AllHeardAt>(Clock::time_point::max());
  std::optional<AudioCueOutput> output_;
  std::optional<CuePlayer> player_;
};

// Exactly the "data" chunk, in order: no pad byte (WHITEWAVE), none of the chunks behind the
// RIFF's end (M2WAVE, WINWAVE), no conversion.
TEST(DiskCapture, HoldsExactSamples) {
  for (const char* cue : {"Blackwave", "m2wave", "m0wave", "whitewave", "winwave"}) {
    SCOPED_TRACE(cue);
    DiskCapture disk(std::string("HoldsExactSamples_") + cue);
    disk.Player().PlaySoundResource(cue, SND_SYNC);
    EXPECT_TRUE(ExactlyTheCue(disk.Capture(), SamplesOf(cue)));
  }
}

// The opening jingle cut off a while into it by `second`, played in `mode`.
void CutOffTheJingleWith(const char* second, int mode) {
  DiskCapture disk(std::string("CutOffBy_") + second);
  disk.Player().PlaySoundResource("winwave", SND_ASYNC);
  // A while into the jingle (1.3 s long): once a tenth of a second of it has been heard.
  ASSERT_TRUE(Eventually([&] { return disk.BytesHeardSoFar() >= kCueSampleRate / 10; })) << "the jingle is not heard";
  disk.Player().PlaySoundResource(second, mode);
  const Bytes capture = disk.Capture();
  const auto first = SamplesOf("winwave");
  const auto cut = SamplesOf(second);

  const std::size_t at = testing::Find(capture, cut);
  ASSERT_LT(at, capture.size()) << "the second cue is not in the capture, whole";
  EXPECT_EQ(at + cut.size(), capture.size()) << "something follows the second cue";

  // The longest beginning of the jingle that ends right where the second cue starts.
  std::size_t played = std::min(at, first.size() - 1);
  while (played > 0 && !std::ranges::equal(std::span(capture).subspan(at - played, played), first.first(played))) {
    --played;
  }
  EXPECT_GT(played, 0u) << "the jingle's beginning does not lead up to the second cue";
  EXPECT_EQ(played, at) << "something comes before the jingle";
  EXPECT_LT(played + kHeardWithinSamples, first.size()) << "the jingle was played to its end, not cut short";
  ::testing::Test::RecordProperty(std::string("jingle_samples_played_before_") + second, static_cast<int>(played));
}

// The opening jingle, cut off after a while by a second cue: the capture holds the jingle's
// beginning, directly followed by the whole second cue, and the jingle does not come back.
TEST(DiskCapture, NextCueCutsItShort) {
  struct Row {
    const char* second;
    int mode;
  };
  for (const Row& row : {Row{"m2wave", SND_ASYNC}, Row{"whitewave", SND_SYNC}}) {
    SCOPED_TRACE(row.second);
    CutOffTheJingleWith(row.second, row.mode);
  }
}

// The call returns once the cue has been heard to its end - the device says it will all have been
// heard by then, give or take the millisecond the output allows - and not by giving up at the cap.
// (The capture file only shows it later: the device moves samples into it only when called.) How
// little it overshoots is measured in bench/SoundBench.cpp.
TEST(DiskCapture, SyncReturnsOncePlayed) {
  DiskCapture disk("SyncReturnsOncePlayed");
  const auto start = Clock::now();
  disk.Player().PlaySoundResource("m0wave", SND_SYNC);  // 1672 samples: 209 ms
  const auto returned = Clock::now();
  EXPECT_GE(returned - start, 209ms - kHeardWithin);
  EXPECT_LE(disk.HeardBy() - returned, kHeardWithin) << "returned before it was heard";
  EXPECT_EQ(disk.Output().State(), (Status{Device::Open, CueEnd::HeardWhole}));
  EXPECT_TRUE(ExactlyTheCue(disk.Capture(), SamplesOf("m0wave")));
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
  ~StderrCapture() {
    Restore();
    std::filesystem::remove(path_);
  }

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

TEST(AudioCueOutput, PlaysIntoNothingQuietly) {
  setenv("TILEMOOR_AUDIO", "none", 1);
  StderrCapture stderrCapture;
  Clock::duration took{};
  {
    AudioCueOutput output(SystemAudioBackend(), kPatientCap);
    CuePlayer player(output);
    const auto start = Clock::now();
    PlayTheGamesCues(player);
    took = Clock::now() - start;
    EXPECT_EQ(output.State(), (Status{Device::Open, CueEnd::HeardWhole}));
  }
  EXPECT_EQ(stderrCapture.Text(), "");
  EXPECT_GE(took, 270ms - 2 * kHeardWithin) << "the two sync cues, 61 ms and 209 ms";
}

TEST(AudioCueOutput, PlayDoesNotAllocate) {
  setenv("TILEMOOR_AUDIO", "none", 1);
  AudioCueOutput output;
  CuePlayer player(output);
  player.PlaySoundResource("Blackwave", SND_SYNC);  // the first call opens the device
  testing::AllocationCounter allocations;
  PlayTheGamesCues(player);
  EXPECT_EQ(allocations.Count(), 0u);
}

// An idle game holds no audio device: it closes a while (kIdleGrace) after the last cue has
// ended, and the next cue opens it again and is played whole, in time.
TEST(AudioCueOutput, ReopensAfterIdleClose) {
  setenv("TILEMOOR_AUDIO", "none", 1);
  AudioCueOutput output(SystemAudioBackend(), kPatientCap);
  CuePlayer player(output);
  const auto played = Clock::now();
  player.PlaySoundResource("Blackwave", SND_ASYNC);  // 772 samples: 96.5 ms
  output.WaitUntilDone();
  ASSERT_TRUE(Eventually([&] { return output.State().device == Device::Closed; }))
      << "still open long after the last cue";
  EXPECT_EQ(output.State(), (Status{Device::Closed, CueEnd::HeardWhole}));
  EXPECT_GE(Clock::now() - played, 96ms + AudioCueOutput::kIdleGrace - kHeardWithin) << "closed too soon after a cue";

  const auto start = Clock::now();
  player.PlaySoundResource("m0wave", SND_SYNC);
  const auto took = Clock::now() - start;
  EXPECT_EQ(output.State(), (Status{Device::Open, CueEnd::HeardWhole}));
  EXPECT_GE(took, 209ms - kHeardWithin);
}

// Without sound the game runs on silently: no crash, no hang, at most one line on stderr for the
// whole run, however often audio fails to start. Each row runs in a child process of its own.
TEST(WithoutSound, SaysSoInOneLine) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  struct Row {
    const char* what;
    const char* backend;
  };
  for (const Row& row :
       {Row{"no such backend", "nonexistent"}, Row{"no server, no card", ""}, Row{"no PulseAudio server", "pulse"},
        Row{"ALSA with no such card", "alsa"}, Row{"capture file in a missing folder", "file:/nonexistent/x.raw"}}) {
    SCOPED_TRACE(row.what);
    EXPECT_EXIT(
        {
          setenv("TILEMOOR_AUDIO", row.backend, 1);
          setenv("PULSE_SERVER", "unix:/nonexistent/native", 1);  // no server answers
          setenv("ALSA_CARD", "99", 1);                           // no such card
          for (int attempt = 0; attempt < 3; ++attempt) {
            AudioCueOutput output;
            CuePlayer player(output);
            PlayTheGamesCues(player);
            if (output.State().device != Device::Closed) std::exit(3);
          }
          std::exit(0);
        },
        ::testing::ExitedWithCode(0), "^([^\n]*\n)?$");
  }
}

// stderr a pipe nobody reads (a terminal paused with Ctrl+S does the same): the sound thread's
// "no sound" line blocks, and only that thread waits on it. Cues are still handed over and waited
// for, the second one while the line is certainly still stuck (the pipe is drained only after);
// once it is drained, the line arrives. A hang ends the child by SIGALRM.
TEST(WithoutSound, FullStderrHoldsNoCaller) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        alarm(std::chrono::duration_cast<std::chrono::seconds>(kHang).count());
        int pipeEnds[2];
        if (pipe(pipeEnds) != 0) std::_Exit(3);
        fcntl(pipeEnds[1], F_SETFL, O_NONBLOCK);
        const char fill[4096] = {};
        while (write(pipeEnds[1], fill, sizeof fill) > 0) {}
        while (write(pipeEnds[1], fill, 1) > 0) {}
        fcntl(pipeEnds[1], F_SETFL, 0);
        dup2(pipeEnds[1], 2);
        setenv("TILEMOOR_AUDIO", "nonexistent", 1);
        auto* output = new AudioCueOutput(SystemAudioBackend());  // its thread may stay stuck: never destroyed
        CuePlayer player(*output);
        player.PlaySoundResource("m0wave", SND_SYNC);
        player.PlaySoundResource("whitewave", SND_ASYNC);
        output->WaitUntilDone();
        // Drain the pipe until the line comes through.
        std::string text;
        for (char chunk[4096]; text.find("tilemoor: no sound (") == std::string::npos;) {
          const ssize_t n = read(pipeEnds[0], chunk, sizeof chunk);
          if (n <= 0) std::_Exit(4);
          text.append(chunk, static_cast<std::size_t>(n));
        }
        std::_Exit(0);
      },
      ::testing::ExitedWithCode(0), "");
}

// The game may end while its opening jingle still plays; the output closes the device at exit.
TEST(AudioCueOutput, ExitsCleanlyMidCue) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        setenv("TILEMOOR_AUDIO", "none", 1);
        static AudioCueOutput output;
        static CuePlayer player(output);
        player.PlaySoundResource("winwave", SND_ASYNC);
        if (!Eventually([] { return output.State().device == Device::Open; })) std::exit(4);  // the jingle is playing
        std::exit(0);
      },
      ::testing::ExitedWithCode(0), "^$");
}

// Nothing of the sound takes over Ctrl+C or SIGTERM: with a cue playing, either still ends the program.
TEST(EndedBySignal, MidCue) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  for (const int sig : {SIGINT, SIGTERM}) {
    SCOPED_TRACE(sig == SIGINT ? "SIGINT" : "SIGTERM");
    EXPECT_EXIT(
        {
          setenv("TILEMOOR_AUDIO", "none", 1);
          AudioCueOutput output;
          CuePlayer player(output);
          player.PlaySoundResource("winwave", SND_ASYNC);
          // The jingle is playing.
          if (!Eventually([&] { return output.State().device == Device::Open; })) std::exit(4);
          std::raise(sig);  // delivered before it returns: a program it ends gets no further
          std::exit(0);
        },
        ::testing::KilledBySignal(sig), "");
  }
}

// ---- The device's side, through fake backends ----------------------------------------------

// Runs `call` and returns how long it took.
template <typename Call>
Clock::duration Timed(Call call) {
  const auto start = Clock::now();
  call();
  return Clock::now() - start;
}

// A cue played to its end is waited for until the device says it has been heard - and then, not
// at the cap: 150 ms after its length, as a server with a deep buffer plays it; 80 ms after it,
// by a server that started late and says so only after it first said the cue would be on time;
// and never before its length, whatever a device whose estimate runs early says.
TEST(FakeDevice, SyncWaitsForPlayOut) {
  struct Row {
    const char* what;
    Clock::duration lateBy;
    Clock::duration slip;
  };
  for (const Row& row : {Row{"deep buffer", 150ms, 0ms}, Row{"a start found late", 0ms, 80ms},
                         Row{"an estimate that runs 40 ms early", -40ms, 0ms}}) {
    SCOPED_TRACE(row.what);
    auto backend = std::make_unique<FakeBackend>();
    backend->lateBy = row.lateBy;
    backend->slip = row.slip;
    AudioCueOutput output(std::move(backend), kPatientCap);
    CuePlayer player(output);
    const auto took = Timed([&] { player.PlaySoundResource("whitewave", SND_SYNC); });  // 61 ms
    EXPECT_GE(took, 61ms + std::max<Clock::duration>(row.lateBy, 0ms) + row.slip - kHeardWithin);
    EXPECT_EQ(output.State(), (Status{Device::Open, CueEnd::HeardWhole})) << "gave up at the cap";
  }
}

// A device that never takes the cue (a stopped sound server): handing cues over does not wait
// on it, a cue played to its end holds the caller for its length plus the cap and then returns
// with the device still stuck, and the output lets go of its stuck thread when destroyed.
TEST(FakeDevice, StuckDeviceEndsWaitAtCap) {
  auto backend = std::make_unique<FakeBackend>();
  const std::shared_ptr<Gate> gate = backend->gate;
  const auto log = backend->log;
  backend->blockOn = SamplesOf("winwave").data();
  std::optional<AudioCueOutput> output(std::in_place, std::move(backend));
  CuePlayer player(*output);
  player.PlaySoundResource("winwave", SND_ASYNC);
  ASSERT_TRUE(gate->Reached()) << "the jingle was never written";  // the sound thread is now stuck in the write
  player.PlaySoundResource("m2wave", SND_ASYNC);
  const auto took = Timed([&] { player.PlaySoundResource("m0wave", SND_SYNC); });
  EXPECT_GE(took, 209ms + AudioCueOutput::kWaitCap);
  EXPECT_EQ(output->State(), (Status{Device::Open, CueEnd::GivenUp}));
  // It returned with the device still stuck: only the test lets it go on, below.
  EXPECT_LT(Timed([&] { output.reset(); }), 10s) << "liveness";
  gate->Open();  // let the left-behind thread finish, so that the test ends cleanly
  EXPECT_TRUE(log->Happened("let go")) << "the left-behind thread did not finish";
}

// A wait that gives up at the cap says the cue it waited for was given up, though the cue before
// it was heard whole. (A cap of a second keeps a busy machine from giving up on that first cue.)
TEST(FakeDevice, WaitGivenUpIsNotHeardWhole) {
  auto backend = std::make_unique<FakeBackend>();
  const std::shared_ptr<Gate> gate = backend->gate;
  const auto log = backend->log;
  backend->blockOn = SamplesOf("m0wave").data();
  std::optional<AudioCueOutput> output(std::in_place, std::move(backend), 1000ms);
  CuePlayer player(*output);
  player.PlaySoundResource("whitewave", SND_SYNC);
  ASSERT_EQ(output->State(), (Status{Device::Open, CueEnd::HeardWhole})) << "the first cue was not heard";
  player.PlaySoundResource("m0wave", SND_SYNC);  // its write never returns: the wait ends at the cap
  EXPECT_TRUE(gate->Reached()) << "the second cue was never written";
  EXPECT_EQ(output->State(), (Status{Device::Open, CueEnd::GivenUp}));
  output.reset();
  gate->Open();  // let the left-behind thread finish, so that the test ends cleanly
  EXPECT_TRUE(log->Happened("let go")) << "the left-behind thread did not finish";
}

// An output over a fake device that waits at its gate until the test opens it, where `hold`
// says: each open (SlowToOpen), or the first write of a cue (WriteOf), as a stalled server does.
struct HeldAtGate {
  using Hold = std::function<void(FakeBackend&)>;
  static std::unique_ptr<FakeBackend> Backend(const Hold& hold) {
    auto backend = std::make_unique<FakeBackend>();
    hold(*backend);
    return backend;
  }
  explicit HeldAtGate(const Hold& hold, std::chrono::milliseconds waitCap = AudioCueOutput::kWaitCap)
      : backend(Backend(hold)), output(std::move(backend), waitCap) {}

  std::unique_ptr<FakeBackend> backend;
  const std::shared_ptr<DeviceLog> log = backend->log;
  const std::shared_ptr<Gate> gate = backend->gate;
  AudioCueOutput output;
  CuePlayer player{output};
};
void SlowToOpen(FakeBackend& backend) { backend.slowToOpen = true; }
HeldAtGate::Hold WriteOf(std::string_view cue) {
  return [cue](FakeBackend& backend) { backend.blockOn = SamplesOf(cue).data(); };
}

// Cues handed over while the device opens: the latest starts as soon as it is open, the ones
// before it are never played; a later cue cuts it off (a flush, then its own samples).
TEST(FakeDevice, CueWaitsForDeviceToOpen) {
  HeldAtGate slow(SlowToOpen);
  auto& [backend, log, gate, output, player] = slow;
  player.PlaySoundResource("winwave", SND_ASYNC);
  ASSERT_TRUE(gate->Reached()) << "the device was never opened";  // it is opening now
  player.PlaySoundResource("m2wave", SND_ASYNC);
  gate->Open();
  ASSERT_TRUE(log->Happened("M2WAVE")) << "the latest cue did not start once the device was open";
  player.PlaySoundResource("Blackwave", SND_SYNC);
  EXPECT_EQ(log->Events(), std::string("open, flush, M2WAVE, flush, BLACKWAVE"));
}

// A device found lost by a cue (a sound server that restarted since the device was opened): the
// cue starts again on a fresh device and is heard whole. Lost again there, it stays silent, and
// the next cue opens a device of its own.
TEST(FakeDevice, CueRetriesOnceOnAFreshDevice) {
  struct Row {
    int lostDevices;
    Status status;
    const char* events;
  };
  for (const Row& row : {Row{1, {Device::Open, CueEnd::HeardWhole}, "open, lost, open, flush, WHITEWAVE"},
                         Row{2, {Device::Closed, CueEnd::Silent}, "open, lost, open, lost"}}) {
    SCOPED_TRACE(row.lostDevices);
    auto backend = std::make_unique<FakeBackend>();
    backend->lostDevices = row.lostDevices;
    const auto log = backend->log;
    AudioCueOutput output(std::move(backend), kPatientCap);
    CuePlayer player(output);
    player.PlaySoundResource("whitewave", SND_SYNC);
    EXPECT_EQ(output.State(), row.status);
    EXPECT_EQ(log->Events(), std::string(row.events));
    player.PlaySoundResource("m2wave", SND_SYNC);
    EXPECT_EQ(output.State(), (Status{Device::Open, CueEnd::HeardWhole})) << "the next cue is heard";
  }
}

// A held device is not opened, whatever cues come; once released, the latest cue handed over
// meanwhile starts from its beginning. Held with no cue, the sound thread waits for a cue, not
// for the release.
TEST(FakeDevice, HeldDeviceOpensOnRelease) {
  auto backend = std::make_unique<FakeBackend>();
  const auto log = backend->log;
  AudioCueOutput output(std::move(backend), kPatientCap);
  output.HoldDevice();
  EXPECT_EQ(output.State(), (Status{Device::Closed, CueEnd::NoneWaitedFor}));
  CuePlayer player(output);
  player.PlaySoundResource("winwave", SND_ASYNC);
  player.PlaySoundResource("m2wave", SND_ASYNC);
  EXPECT_TRUE(Eventually([&] {
    return output.State() == Status{Device::WaitingForRelease, CueEnd::NoneWaitedFor};
  })) << "the sound thread did not hold the cues";
  EXPECT_EQ(log->Events(), std::string()) << "opened while held";
  output.ReleaseDevice();
  output.WaitUntilDone();
  EXPECT_EQ(output.State(), (Status{Device::Open, CueEnd::HeardWhole}));
  EXPECT_EQ(log->Events(), std::string("open, flush, M2WAVE"));
}

// A device whose estimate of what is still to be heard is garbage, as long as a clock can hold:
// the cue is not taken as heard at once (the time it would end at must not wrap around), it is
// waited for to the cap.
TEST(FakeDevice, GarbageEstimateIsNotHeardWhole) {
  auto backend = std::make_unique<FakeBackend>();
  backend->lingering = Clock::duration::max();
  AudioCueOutput output(std::move(backend));
  CuePlayer player(output);
  player.PlaySoundResource("whitewave", SND_SYNC);
  EXPECT_EQ(output.State(), (Status{Device::Open, CueEnd::GivenUp}));
}

// A device whose earliest estimate puts the cue's end past the cap (a sink still playing out
// what it played ahead of time) has the cue given up once its length has passed, not at the cap:
// waiting on would not let it be heard.
TEST(FakeDevice, CueNotHeardByTheCapIsGivenUpAtItsLength) {
  auto backend = std::make_unique<FakeBackend>();
  backend->lateBy = 2 * kPatientCap;
  AudioCueOutput output(std::move(backend), kPatientCap);
  CuePlayer player(output);
  const auto took = Timed([&] { player.PlaySoundResource("whitewave", SND_SYNC); });  // 61 ms
  EXPECT_GE(took, 61ms - kHeardWithin);
  EXPECT_LT(took, kPatientCap) << "waited for the cap";
  EXPECT_EQ(output.State(), (Status{Device::Open, CueEnd::GivenUp}));
}

// A cue whose time ran out while the device held it up is dropped, with what was written of it:
// one given up while the device opened (a server that answers only after the cue's time), and
// one whose write returned only after it (a server that stalled, then went on). It is not played
// late once the device goes on, a wait for it then says it was given up, and the next cue is heard.
TEST(FakeDevice, CueGivenUpWhileHeldIsDropped) {
  struct Row {
    const char* what;
    HeldAtGate::Hold hold;
    const char* cue;
    Device whileHeld;       // how the device stands while the gate holds it
    const char* dropped;    // what the device did for the cue
    const char* thenHeard;  // and, when set, for the next cue too
  };
  for (const Row& row :
       {Row{"while opening", SlowToOpen, "whitewave", Device::Closed, "open", "open, flush, M2WAVE"},
        Row{"mid-write", WriteOf("m0wave"), "m0wave", Device::Open, "open, flush, M0WAVE, flush", nullptr}}) {
    SCOPED_TRACE(row.what);
    HeldAtGate held(row.hold);
    auto& [backend, log, gate, output, player] = held;
    player.PlaySoundResource(row.cue, SND_ASYNC);
    ASSERT_TRUE(gate->Reached()) << "the device was never reached";
    output.WaitUntilDone();  // begun after the device was held: gives up no earlier than the thread
    ASSERT_EQ(output.State(), (Status{row.whileHeld, CueEnd::GivenUp}));
    gate->Open();
    output.WaitUntilDone();
    EXPECT_EQ(output.State(), (Status{Device::Open, CueEnd::GivenUp})) << "the sound thread did not drop it";
    EXPECT_EQ(log->Events(), std::string(row.dropped)) << "the given-up cue was played late";
    player.PlaySoundResource("m2wave", SND_SYNC);
    EXPECT_EQ(output.State(), (Status{Device::Open, CueEnd::HeardWhole})) << "the next cue is heard";
    if (row.thenHeard != nullptr) {
      EXPECT_EQ(log->Events(), std::string(row.thenHeard));
    }
  }
}

// A cue cut off by a later one while a wait for it goes on: the wait ends once the later cue has
// been heard, and says the cue it waited for was cut off. The jingle's first write waits at the
// gate, so that it cannot end before the later cue comes.
TEST(FakeDevice, WaitForACueCutOffSaysSo) {
  HeldAtGate held(WriteOf("winwave"), kPatientCap);
  auto& [backend, log, gate, output, player] = held;
  player.PlaySoundResource("winwave", SND_ASYNC);
  ASSERT_TRUE(gate->Reached()) << "the jingle was never written";
  std::latch waiterStarted(1);
  std::thread waiter([&] {
    waiterStarted.count_down();
    output.WaitUntilDone();
  });
  waiterStarted.wait();
  // Nothing tells when the waiter has begun its wait (taken the jingle as the cue to wait for);
  // it is the next thing the waiter does, so it has, long before this is over.
  std::this_thread::sleep_for(200ms);
  player.PlaySoundResource("m2wave", SND_ASYNC);
  gate->Open();
  waiter.join();
  EXPECT_EQ(output.State(), (Status{Device::Open, CueEnd::CutOff}));
  EXPECT_EQ(log->Events(), std::string("open, flush, WINWAVE, flush, M2WAVE"));
}

}  // namespace
}  // namespace tilemoor
