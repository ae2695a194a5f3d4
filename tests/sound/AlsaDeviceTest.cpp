// The ALSA device without a sound card: its reading of the device's state through stand-ins for
// libasound's calls, and which default device it will not try after PulseAudio has failed, read
// by the real libasound from configurations written here (ALSA_CONFIG_PATH).

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <optional>
#include <string>

#include "AlsaDevice.h"
#include "AudioCueOutput.h"
#include "CuePlayer.h"
#include "FakeAudioDevices.h"
#include "OutputStatusPrinting.h"
#include "TestFiles.h"

namespace tilemoor {
namespace {

using namespace std::chrono_literals;

// What a stand-in PCM answers: its state, what snd_pcm_start returns and the state it leaves,
// what snd_pcm_delay returns and the frames it reports.
struct StandInPcm {
  snd_pcm_state_t state = SND_PCM_STATE_RUNNING;
  int startResult = 0;
  snd_pcm_state_t stateAfterStart = SND_PCM_STATE_RUNNING;
  int delayResult = 0;
  snd_pcm_sframes_t delayFrames = 0;
  int starts = 0;
};

StandInPcm& StandIn(snd_pcm_t* pcm) { return *reinterpret_cast<StandInPcm*>(pcm); }
snd_pcm_t* AsPcm(StandInPcm& pcm) { return reinterpret_cast<snd_pcm_t*>(&pcm); }

// libasound's calls as the device makes them, answered by the stand-in its handle points to.
AlsaApi StandInApi() {
  AlsaApi api;
  api.snd_pcm_state = [](snd_pcm_t* pcm) { return StandIn(pcm).state; };
  api.snd_pcm_start = [](snd_pcm_t* pcm) {
    StandInPcm& standIn = StandIn(pcm);
    ++standIn.starts;
    if (standIn.startResult == 0) standIn.state = standIn.stateAfterStart;
    return standIn.startResult;
  };
  api.snd_pcm_delay = [](snd_pcm_t* pcm, snd_pcm_sframes_t* frames) {
    *frames = StandIn(pcm).delayFrames;
    return StandIn(pcm).delayResult;
  };
  api.snd_pcm_writei = [](snd_pcm_t*, const void*, snd_pcm_uframes_t frames) {
    return static_cast<snd_pcm_sframes_t>(frames);
  };
  api.snd_pcm_drop = [](snd_pcm_t*) { return 0; };
  api.snd_pcm_prepare = [](snd_pcm_t* pcm) {
    StandIn(pcm).state = SND_PCM_STATE_PREPARED;
    return 0;
  };
  api.snd_pcm_close = [](snd_pcm_t*) { return 0; };
  return api;
}

// How long until the cue written so far has been heard, by the device's state: a device that
// plays says how much it still holds; one that has run dry, nothing; one that never started
// (its start failed, or left it waiting) is as good as lost - its cue was not heard.
TEST(AlsaDevice, PendingTellsUnstartedFromHeard) {
  struct Row {
    const char* what;
    StandInPcm pcm;
    std::optional<std::chrono::nanoseconds> pending;
  };
  const std::optional<std::chrono::nanoseconds> lost;
  const Row rows[] = {
      {"playing, 800 frames to go", {.delayFrames = 800}, 100ms},
      {"holding a short cue, started", {.state = SND_PCM_STATE_PREPARED, .delayFrames = 800}, 100ms},
      {"ran dry", {.state = SND_PCM_STATE_XRUN}, 0ns},
      {"ran dry as it was asked", {.delayResult = -EPIPE}, 0ns},
      {"the start fails", {.state = SND_PCM_STATE_PREPARED, .startResult = -EBADFD, .delayFrames = 800}, lost},
      {"still waiting after its start",
       {.state = SND_PCM_STATE_PREPARED, .stateAfterStart = SND_PCM_STATE_PREPARED, .delayFrames = 800},
       lost},
      {"its delay unknown", {.delayResult = -EBADFD}, lost},
      {"suspended", {.state = SND_PCM_STATE_SUSPENDED}, lost},
      {"disconnected", {.state = SND_PCM_STATE_DISCONNECTED}, lost},
  };
  const AlsaApi api = StandInApi();
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    StandInPcm pcm = row.pcm;
    AlsaDevice device(api, AsPcm(pcm));
    device.Push();
    EXPECT_EQ(device.Unheard(), row.pending);
    EXPECT_EQ(pcm.starts, row.pcm.state == SND_PCM_STATE_PREPARED ? 1 : 0);
  }
}

// A cue on a device that never starts playing (each stand-in's start fails) is not taken as
// heard, however patient the wait.
TEST(AlsaDevice, CueThatNeverStartedIsNotHeard) {
  const AlsaApi api = StandInApi();
  std::vector<std::unique_ptr<StandInPcm>> pcms;  // outlives the output, which closes its devices
  auto unstartable = [&]() -> std::unique_ptr<AudioDevice> {
    pcms.push_back(std::make_unique<StandInPcm>(
        StandInPcm{.state = SND_PCM_STATE_PREPARED, .startResult = -EBADFD, .delayFrames = 800}));
    return std::make_unique<AlsaDevice>(api, AsPcm(*pcms.back()));
  };
  AudioCueOutput output(std::make_unique<testing::BackendOf>(unstartable), std::chrono::milliseconds(10s));
  CuePlayer player(output);
  player.PlaySoundResource("whitewave", SND_SYNC);
  EXPECT_EQ(output.State(), (AudioCueOutput::Status{AudioCueOutput::Device::Closed, AudioCueOutput::CueEnd::Silent}));
}

// Whether ALSA's default device goes through PulseAudio's plugin, by the configuration ALSA reads
// (the real libasound, pointed at a file of the test's own in a child process): the plugin
// itself, by name or defined in place, or under another plugin; not a device of another kind.
TEST(AlsaDefault, IsPulseAudio) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  struct Row {
    const char* what;
    const char* config;
    bool pulse;
  };
  const Row rows[] = {
      {"the plugin itself", "pcm.!default { type pulse }", true},
      {"by name", "pcm.pulse { type pulse }\npcm.!default \"pulse\"", true},
      {"with arguments, as Debian defines it",
       "pcm.pulse { @args [ DEVICE ] @args.DEVICE { type string default \"\" } type pulse device $DEVICE }\n"
       "pcm.!default { type plug slave.pcm \"pulse\" }",
       true},
      {"under a plugin, in place", "pcm.!default { type plug slave { pcm { type pulse } } }", true},
      {"a device of another kind", "pcm.!default { type null }", false},
      {"another kind under a plugin", "pcm.quiet { type null }\npcm.!default { type plug slave.pcm \"quiet\" }", false},
      {"no default at all", "pcm.quiet { type null }", false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    const std::string path = testing::TempPath("alsa.conf").string();
    std::ofstream(path) << row.config << "\n";
    EXPECT_EXIT(
        {
          setenv("ALSA_CONFIG_PATH", path.c_str(), 1);
          AlsaApi api;
          std::string whyNot;
          if (!api.Load(whyNot)) std::exit(3);
          std::exit(AlsaDefaultIsPulseAudio(api) ? 1 : 0);
        },
        ::testing::ExitedWithCode(row.pulse ? 1 : 0), "");
    std::remove(path.c_str());
  }
}

// After PulseAudio has failed, ALSA's default device is not tried when it is PulseAudio again;
// asked for ALSA alone, it is tried; a default of another kind is opened.
TEST(AlsaDefault, NotTriedThroughPulseAudioAfterItFailed) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  struct Row {
    const char* what;
    const char* audio;
    const char* config;
    const char* says;  // what the one line of why there is no sound says; empty: a device opened
  };
  const Row rows[] = {
      {"PulseAudio failed", "", "pcm.!default { type pulse }",
       "^PulseAudio: [^;]+; ALSA: the default device is PulseAudio's, not tried again; start PulseAudio or "
       "PipeWire, or set TILEMOOR_AUDIO=none to play silently\n$"},
      {"ALSA alone", "alsa", "pcm.!default { type pulse }",
       "^ALSA: [^;]+; unset TILEMOOR_AUDIO to try PulseAudio first\n$"},
      {"a default of another kind", "", "pcm.!default { type null }", "^$"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    const std::string path = testing::TempPath("alsa.conf").string();
    std::ofstream(path) << row.config << "\n";
    EXPECT_EXIT(
        {
          setenv("ALSA_CONFIG_PATH", path.c_str(), 1);
          setenv("TILEMOOR_AUDIO", row.audio, 1);
          setenv("PULSE_SERVER", "unix:/nonexistent/native", 1);  // no server answers
          std::string whyNot;
          if (!SystemAudioBackend()->Open(whyNot)) std::fprintf(stderr, "%s\n", whyNot.c_str());
          std::exit(0);
        },
        ::testing::ExitedWithCode(0), row.says);
    std::remove(path.c_str());
  }
}

}  // namespace
}  // namespace tilemoor
