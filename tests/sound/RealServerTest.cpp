// The PulseAudio device against a real server: a private daemon started by tests/e2e/pulse.sh
// (CTest runs this program under it; without PULSE_SERVER set the tests skip, and those that stop
// the server fail without its process id, PULSE_PID). The game opens
// the device again after every quiet while, so over a long evening it opens it hundreds of
// times: in the sanitizer tree LeakSanitizer checks at exit that those re-opens leave nothing
// behind.

#include <gtest/gtest.h>

#include <signal.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <optional>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

#include "BuiltInCues.h"
#include "SystemAudio.h"

namespace tilemoor {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

// The playback streams this process has on the server, by the server's number for each.
std::vector<std::string> OurStreams() {
  std::vector<std::string> streams;
  FILE* list = popen("pactl list sink-inputs 2>/dev/null", "r");
  if (list == nullptr) return streams;
  const std::string ours = "application.process.id = \"" + std::to_string(getpid()) + "\"";
  std::string stream;
  for (char line[512]; std::fgets(line, sizeof line, list) != nullptr;) {
    const std::string text(line);
    if (text.starts_with("Sink Input #")) stream = text.substr(12, text.find_last_not_of("\n") - 11);
    if (text.find(ours) != std::string::npos) streams.push_back(stream);
  }
  pclose(list);
  return streams;
}

// This process's resident set, in KiB.
long ResidentKib() {
  std::ifstream status("/proc/self/status");
  for (std::string line; std::getline(status, line);) {
    if (line.starts_with("VmRSS:")) return std::stol(line.substr(6));
  }
  return -1;
}

// Stops the server (SIGSTOP) while it exists, and lets it go on again however the test ends.
class StoppedServer {
 public:
  explicit StoppedServer(pid_t pid) : pid_(pid) { stopped_ = kill(pid_, SIGSTOP) == 0; }
  ~StoppedServer() { GoOn(); }
  bool Stopped() const { return stopped_; }
  void GoOn() {
    if (stopped_) kill(pid_, SIGCONT);
    stopped_ = false;
  }

 private:
  pid_t pid_;
  bool stopped_ = false;
};

class PulseAudioServer : public ::testing::Test {
 protected:
  void SetUp() override {
    if (std::getenv("PULSE_SERVER") == nullptr) GTEST_SKIP() << "no private server; run under tests/e2e/pulse.sh";
    setenv("TILEMOOR_AUDIO", "pulse", 1);
    backend_ = SystemAudioBackend();
  }

  // Opens the device, plays `cue` on it until the server says it has been heard, and closes it.
  ::testing::AssertionResult PlayOnAFreshDevice(std::span<const std::uint8_t> cue) {
    return PlayOnAFreshDevice(*backend_, cue);
  }
  static ::testing::AssertionResult PlayOnAFreshDevice(AudioBackend& backend, std::span<const std::uint8_t> cue) {
    std::string whyNot;
    std::unique_ptr<AudioDevice> device = backend.Open(whyNot);
    if (!device) return ::testing::AssertionFailure() << "not opened: " << whyNot;
    if (!device->Write(cue)) return ::testing::AssertionFailure() << "the write failed";
    return PlayOut(*device);
  }
  // Asks the device until it says all it was given has been heard.
  static ::testing::AssertionResult PlayOut(AudioDevice& device) {
    // The device's latest estimate counts, as in the sound output.
    const Clock::time_point giveUpAt = Clock::now() + 5s;
    while (true) {
      const std::optional<std::chrono::nanoseconds> pending = device.Push() ? device.Unheard() : std::nullopt;
      if (!pending) return ::testing::AssertionFailure() << "the device was lost while playing";
      if (*pending <= 0ns) break;
      if (Clock::now() >= giveUpAt) return ::testing::AssertionFailure() << "not played out within 5 s";
      std::this_thread::sleep_for(std::min<Clock::duration>(*pending, 20ms));
    }
    return ::testing::AssertionSuccess();
  }

  std::unique_ptr<AudioBackend> backend_;
};

// Re-opened a hundred times, with the stream taken up again from its rest, and with the whole
// connection torn down each time (a backend of its own: its event thread, context and stream).
TEST_F(PulseAudioServer, DeviceReopens100Times) {
  const std::span<const std::uint8_t> cue = FindBuiltInCue("whitewave")->samples;  // 61 ms
  ASSERT_TRUE(PlayOnAFreshDevice(cue)) << "the first time";                        // loads the library
  for (const bool tornDown : {false, true}) {
    SCOPED_TRACE(tornDown ? "torn down" : "resting");
    const long residentBefore = ResidentKib();
    for (int time = 2; time <= 100; ++time) {
      if (tornDown) {
        ASSERT_TRUE(PlayOnAFreshDevice(*SystemAudioBackend(), cue)) << "time " << time;
      } else {
        ASSERT_TRUE(PlayOnAFreshDevice(cue)) << "time " << time;
      }
    }
    const long growth = ResidentKib() - residentBefore;
    std::printf("resident set grew by %ld KiB over 99 re-opens (%s)\n", growth, tornDown ? "torn down" : "resting");
    RecordProperty(tornDown ? "resident_growth_kib_torn_down" : "resident_growth_kib", static_cast<int>(growth));
  }
}

// A closed device leaves its stream on the server, resting, and the next device plays on that
// same stream (why: HACKING.md, "What the sound servers do").
TEST_F(PulseAudioServer, ClosedDeviceLeavesItsStreamResting) {
  const std::span<const std::uint8_t> cue = FindBuiltInCue("whitewave")->samples;
  ASSERT_TRUE(PlayOnAFreshDevice(cue));
  const std::vector<std::string> resting = OurStreams();
  ASSERT_EQ(resting.size(), 1u) << "no stream of ours rests on the server once the device closed";
  ASSERT_TRUE(PlayOnAFreshDevice(cue));
  EXPECT_EQ(OurStreams(), resting) << "the next device made a stream of its own";
}

// A cue goes to the device in pieces, each time after a quiet in which the stream ran dry: by the
// server's own account, right after the last piece all of the cue is still to be heard, less the
// little time the writing took, and a margin for PipeWire (HACKING.md, "What the sound servers do").
TEST_F(PulseAudioServer, CueWrittenInPiecesAfterAQuietIsAllToBeHeard) {
  const std::span<const std::uint8_t> cue = FindBuiltInCue("m0wave")->samples;  // 209 ms
  const auto length = std::chrono::nanoseconds(cue.size() * 1'000'000'000 / kCueSampleRate);
  constexpr std::size_t kPiece = 160;  // 20 ms, as the sound output writes
  ASSERT_TRUE(PlayOnAFreshDevice(FindBuiltInCue("whitewave")->samples));
  std::string whyNot;
  const std::unique_ptr<AudioDevice> device = backend_->Open(whyNot);
  ASSERT_NE(device, nullptr) << whyNot;
  for (int quiet = 1; quiet <= 3; ++quiet) {
    std::this_thread::sleep_for(600ms);
    ASSERT_TRUE(device->Flush());
    const Clock::time_point began = Clock::now();
    for (std::size_t at = 0; at < cue.size(); at += kPiece) {
      ASSERT_TRUE(device->Write(cue.subspan(at, std::min(kPiece, cue.size() - at))));
      std::this_thread::sleep_for(1ms);  // as a busy sound thread might
    }
    const std::optional<std::chrono::nanoseconds> pending = device->Push() ? device->Unheard() : std::nullopt;
    ASSERT_TRUE(pending.has_value());
    const auto unheard = std::chrono::duration_cast<std::chrono::milliseconds>(*pending + (Clock::now() - began));
    EXPECT_GE(unheard, length - 50ms) << "after quiet " << quiet << ": the server holds only " << unheard.count()
                                      << " ms of a " << length / 1ms << " ms cue";
  }
}

// A server that takes the connection but never answers (a stopped daemon) is given up on after
// the device's own patience - it says so, not libpulse's "Timeout" of 30 s later - and once it goes
// on, a device opens on it again.
TEST_F(PulseAudioServer, StoppedServerIsGivenUpOn) {
  const char* daemon = std::getenv("PULSE_PID");
  ASSERT_NE(daemon, nullptr) << "the daemon's process is not known (PULSE_PID): run under tests/e2e/pulse.sh";
  const pid_t pid = static_cast<pid_t>(std::stol(daemon));
  ASSERT_EQ(kill(pid, SIGSTOP), 0);
  std::string whyNot;
  const std::unique_ptr<AudioDevice> device = backend_->Open(whyNot);
  ASSERT_EQ(kill(pid, SIGCONT), 0);
  EXPECT_EQ(device, nullptr) << "opened on a stopped server";
  EXPECT_NE(whyNot.find("has not answered"), std::string::npos) << whyNot;
  EXPECT_TRUE(PlayOnAFreshDevice(FindBuiltInCue("whitewave")->samples)) << "not once the server went on";
}

// A write never waits for the server to make room, so that the next cue is never held up behind
// it: the whole jingle (more than the stream holds) is taken while the server is stopped, and
// played once it goes on.
TEST_F(PulseAudioServer, WriteNeverWaitsForTheServer) {
  const char* daemon = std::getenv("PULSE_PID");
  ASSERT_NE(daemon, nullptr) << "the daemon's process is not known (PULSE_PID): run under tests/e2e/pulse.sh";
  std::string whyNot;
  std::unique_ptr<AudioDevice> device = backend_->Open(whyNot);
  ASSERT_NE(device, nullptr) << whyNot;
  ASSERT_TRUE(device->Flush());
  StoppedServer stopped(static_cast<pid_t>(std::stol(daemon)));
  ASSERT_TRUE(stopped.Stopped());
  const std::span<const std::uint8_t> jingle = FindBuiltInCue("winwave")->samples;  // 1.3 s
  for (std::size_t at = 0; at < jingle.size(); at += 160) {
    ASSERT_TRUE(device->Write(jingle.subspan(at, std::min<std::size_t>(160, jingle.size() - at)))) << "at " << at;
  }
  stopped.GoOn();
  EXPECT_TRUE(PlayOut(*device));
}

// A server that stops answering an open device: each call on the device fails once the device's
// own patience is over (not libpulse's 30 s), the stream is not given back to rest, and the next
// device is a fresh connection - given up on as well while the server stays stopped - not the
// stuck stream. Once the server goes on, a device plays again.
TEST_F(PulseAudioServer, StalledServerFailsTheDevice) {
  const char* daemon = std::getenv("PULSE_PID");
  ASSERT_NE(daemon, nullptr) << "the daemon's process is not known (PULSE_PID): run under tests/e2e/pulse.sh";
  const pid_t pid = static_cast<pid_t>(std::stol(daemon));
  const std::span<const std::uint8_t> jingle = FindBuiltInCue("winwave")->samples;  // 1.3 s: more than the buffer
  struct Row {
    const char* call;
    bool (*fails)(AudioDevice&, std::span<const std::uint8_t>);
  };
  for (const Row& row :
       {Row{"flush", [](AudioDevice&d, std::span<const std::uint8_t>) { return !d.Flush(); }},
        Row{"write",
            [](AudioDevice&d, std::span<const std::uint8_t> c) { return !d.Write(c) || !d.Push() || !d.Unheard(); }},
        Row{"pending", [](AudioDevice&d, std::span<const std::uint8_t>) { return !d.Push() || !d.Unheard(); }}}) {
    SCOPED_TRACE(row.call);
    ASSERT_TRUE(PlayOnAFreshDevice(FindBuiltInCue("whitewave")->samples)) << "not before the stop";
    std::string whyNot;
    std::unique_ptr<AudioDevice> device = backend_->Open(whyNot);
    ASSERT_NE(device, nullptr) << whyNot;
    StoppedServer stopped(pid);
    ASSERT_TRUE(stopped.Stopped());
    EXPECT_TRUE(row.fails(*device, jingle)) << "the call did not fail on a stopped server";
    device.reset();
    std::unique_ptr<AudioDevice> next = backend_->Open(whyNot);
    EXPECT_EQ(next, nullptr) << "the next device took up the stuck stream";
    next.reset();
    stopped.GoOn();
    EXPECT_TRUE(PlayOnAFreshDevice(FindBuiltInCue("whitewave")->samples)) << "not once the server went on";
  }
}

// The process of PipeWire's own graph beside its PulseAudio service, as tests/e2e/pulse.sh lists
// it in its private folder (the one above PULSE_RUNTIME_PATH); none on PulseAudio.
std::optional<pid_t> PipeWireGraph() {
  const char* runtime = std::getenv("PULSE_RUNTIME_PATH");
  if (runtime == nullptr) return std::nullopt;
  std::ifstream pids(std::string(runtime) + "/../pids");
  for (std::string name; pids >> name;) {
    long pid = 0;
    pids >> pid;
    if (name == "pipewire") return static_cast<pid_t>(pid);
  }
  return std::nullopt;
}

// Keeps the server from playing its streams while it goes on answering for them: PipeWire's
// graph stopped beside its PulseAudio service, or PulseAudio's sink suspended; undone however the
// test ends.
class NothingPlayed {
 public:
  NothingPlayed() {
    if (const std::optional<pid_t> graph = PipeWireGraph()) {
      graph_.emplace(*graph);
    } else {
      suspended_ = std::system("pactl suspend-sink tilemoor 1") == 0;
    }
  }
  ~NothingPlayed() { GoOn(); }
  bool Holds() const { return graph_ ? graph_->Stopped() : suspended_; }
  void GoOn() {
    if (graph_) graph_->GoOn();
    if (suspended_) {
      EXPECT_EQ(std::system("pactl suspend-sink tilemoor 0"), 0);
    }
    suspended_ = false;
  }

 private:
  std::optional<StoppedServer> graph_;
  bool suspended_ = false;
};

// A stream the server goes on answering for but no longer plays: once its account has not fallen
// for longer than it said was left and a buffer more, the device counts as lost instead of being
// waited on for ever, and the next device is a fresh stream, not that one.
TEST_F(PulseAudioServer, StreamNoLongerPlayedIsGivenUp) {
  const std::span<const std::uint8_t> cue = FindBuiltInCue("m0wave")->samples;  // 209 ms
  ASSERT_TRUE(PlayOnAFreshDevice(FindBuiltInCue("whitewave")->samples));
  const std::vector<std::string> before = OurStreams();
  std::string whyNot;
  std::unique_ptr<AudioDevice> device = backend_->Open(whyNot);
  ASSERT_NE(device, nullptr) << whyNot;
  ASSERT_TRUE(device->Flush());
  NothingPlayed nothingPlayed;
  ASSERT_TRUE(nothingPlayed.Holds());
  ASSERT_TRUE(device->Write(cue));
  // The rewinding sink may say over two seconds are left; the rule gives up a buffer after that.
  const Clock::time_point giveUpAt = Clock::now() + 10s;
  std::optional<std::chrono::nanoseconds> pending = 0ns;
  while (pending && Clock::now() < giveUpAt) {
    pending = device->Push() ? device->Unheard() : std::nullopt;
    std::this_thread::sleep_for(20ms);
  }
  nothingPlayed.GoOn();
  EXPECT_FALSE(pending.has_value()) << "still waited on after 10 s on a stream the server does not play";
  device.reset();
  EXPECT_TRUE(PlayOnAFreshDevice(FindBuiltInCue("whitewave")->samples)) << "not once the server plays again";
  EXPECT_NE(OurStreams(), before) << "the next device took up the stream no longer played";
}

}  // namespace
}  // namespace tilemoor
