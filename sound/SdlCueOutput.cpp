#include "SdlCueOutput.h"

#include <SDL.h>
#include <dlfcn.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <span>
#include <string>
#include <thread>

namespace tilemoor {
namespace {

using Clock = std::chrono::steady_clock;

constexpr Uint8 kSilence = 0x80;
constexpr Uint16 kCallbackSamples = 256;  // 32 ms at 8000 Hz
// How long a sync wait may run past the cue's length while the device still has bytes to take.
constexpr auto kLateDeviceGrace = std::chrono::milliseconds(30);
// How long the device stays open after the last cue has ended, in case another follows.
constexpr auto kIdleGrace = std::chrono::seconds(2);

Clock::duration LengthOf(std::size_t sampleCount) {
  return std::chrono::duration_cast<Clock::duration>(std::chrono::nanoseconds(
      static_cast<std::int64_t>(sampleCount) * 1'000'000'000 / kCueSampleRate));
}

// The game runs on silently without audio; say so once per run, on one line.
void ReportNoSound(const char* reason) {
  static std::atomic_flag reported = ATOMIC_FLAG_INIT;
  if (reported.test_and_set()) return;
  std::string text = reason != nullptr && *reason != '\0' ? reason : "unknown reason";
  std::replace(text.begin(), text.end(), '\n', ' ');
  std::fprintf(stderr, "tilemoor: no sound (%s)\n", text.c_str());
}

void IgnoreAlsaError(const char*, int, const char*, int, const char*, ...) {}

// Without a sound card, ALSA (which SDL loads when no sound server answers) writes a screenful of
// its own errors to stderr. Hand it a handler that drops them before SDL loads it; SDL's load
// then finds the same library, handler set. The library stays loaded for the rest of the run.
void QuietAlsaErrors() {
  using ErrorHandler = void (*)(const char*, int, const char*, int, const char*, ...);
  using SetErrorHandler = int (*)(ErrorHandler);
  static std::once_flag once;
  std::call_once(once, [] {
    void* alsa = dlopen("libasound.so.2", RTLD_LAZY | RTLD_LOCAL);
    if (alsa == nullptr) return;
    auto setHandler = reinterpret_cast<SetErrorHandler>(dlsym(alsa, "snd_lib_error_set_handler"));
    if (setHandler != nullptr) setHandler(&IgnoreAlsaError);
  });
}

}  // namespace

struct SdlCueOutput::Playback {
  std::mutex mutex;
  std::condition_variable ranOut;
  std::span<const std::uint8_t> samples;  // the cue sounding now, read in place
  std::size_t position = 0;               // how many of its samples the device has taken
  Clock::time_point startedAt;

  bool Finished() const { return position >= samples.size(); }

  // SDL's audio callback: the next `length` bytes of the cue, then silence.
  static void Fill(void* userdata, Uint8* stream, int length) {
    auto& self = *static_cast<Playback*>(userdata);
    const auto wanted = static_cast<std::size_t>(length);
    bool justFinished = false;
    std::size_t copied = 0;
    {
      std::lock_guard lock(self.mutex);
      copied = std::min(wanted, self.samples.size() - self.position);
      if (copied > 0) std::memcpy(stream, self.samples.data() + self.position, copied);
      self.position += copied;
      justFinished = copied > 0 && self.Finished();
    }
    std::memset(stream + copied, kSilence, wanted - copied);
    if (justFinished) self.ranOut.notify_all();
  }
};

// The device's handle, and a thread that closes the device once the game has been quiet for a
// while. Lock order: this mutex before Playback's; the audio callback takes only Playback's, so
// closing the device (which waits for the callback to return) never waits on a lock it holds.
struct SdlCueOutput::Device {
  std::mutex mutex;
  std::condition_variable changed;
  SDL_AudioDeviceID id = 0;
  Clock::time_point quietFrom;  // when the last cue will have ended
  bool stopping = false;
  std::thread closer;

  // Opens the device for `playback`; false (and one line on stderr) when it cannot be had.
  bool Open(Playback& playback) {
    SDL_AudioSpec wanted{};
    wanted.freq = kCueSampleRate;
    wanted.format = AUDIO_U8;
    wanted.channels = 1;
    wanted.samples = kCallbackSamples;
    wanted.callback = &Playback::Fill;
    wanted.userdata = &playback;
    SDL_AudioSpec obtained{};
    // No changes allowed: the callback always sees exactly this format, SDL converts for the device.
    id = SDL_OpenAudioDevice(nullptr, 0, &wanted, &obtained, 0);
    if (id == 0) {
      ReportNoSound(SDL_GetError());
      return false;
    }
    SDL_PauseAudioDevice(id, 0);
    changed.notify_all();
    return true;
  }

  void Close() {
    if (id == 0) return;
    SDL_CloseAudioDevice(id);  // the callback has stopped for good when this returns
    id = 0;
  }

  void CloseWhenQuiet() {
    std::unique_lock lock(mutex);
    while (!stopping) {
      if (id == 0) {
        changed.wait(lock);
      } else if (Clock::now() >= quietFrom + kIdleGrace) {
        Close();
      } else {
        changed.wait_until(lock, quietFrom + kIdleGrace);
      }
    }
  }
};

SdlCueOutput::SdlCueOutput() : playback_(std::make_unique<Playback>()), device_(std::make_unique<Device>()) {
  // Audio only: SDL must not take over SIGINT/SIGTERM, which would keep them from ending the game.
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  QuietAlsaErrors();
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
    ReportNoSound(SDL_GetError());
    return;
  }
  // Opened once now, so that a missing device is known (and said) at start-up.
  if (!device_->Open(*playback_)) {
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return;
  }
  available_ = true;
  device_->quietFrom = Clock::now();
  device_->closer = std::thread([this] { device_->CloseWhenQuiet(); });
}

SdlCueOutput::~SdlCueOutput() {
  if (!available_) return;
  {
    std::lock_guard lock(device_->mutex);
    device_->stopping = true;
  }
  device_->changed.notify_all();
  device_->closer.join();
  device_->Close();
  SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

bool SdlCueOutput::DeviceOpen() const {
  std::lock_guard lock(device_->mutex);
  return device_->id != 0;
}

void SdlCueOutput::Play(const Cue& cue) {
  if (!available_) return;
  std::lock_guard deviceLock(device_->mutex);
  if (device_->id == 0 && !device_->Open(*playback_)) return;
  const Clock::time_point now = Clock::now();
  device_->quietFrom = now + LengthOf(cue.samples.size());
  std::lock_guard lock(playback_->mutex);
  playback_->samples = cue.samples;
  playback_->position = 0;
  playback_->startedAt = now;
}

void SdlCueOutput::WaitUntilDone() {
  if (!available_) return;
  std::unique_lock lock(playback_->mutex);
  const Clock::time_point end = playback_->startedAt + LengthOf(playback_->samples.size());
  playback_->ranOut.wait_until(lock, end + kLateDeviceGrace, [this] { return playback_->Finished(); });
  lock.unlock();
  std::this_thread::sleep_until(end);
}

}  // namespace tilemoor
