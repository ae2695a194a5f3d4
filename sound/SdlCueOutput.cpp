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

SdlCueOutput::SdlCueOutput() : playback_(std::make_unique<Playback>()) {
  // Audio only: SDL must not take over SIGINT/SIGTERM, which would keep them from ending the game.
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  QuietAlsaErrors();
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
    ReportNoSound(SDL_GetError());
    return;
  }
  SDL_AudioSpec wanted{};
  wanted.freq = kCueSampleRate;
  wanted.format = AUDIO_U8;
  wanted.channels = 1;
  wanted.samples = kCallbackSamples;
  wanted.callback = &Playback::Fill;
  wanted.userdata = playback_.get();
  SDL_AudioSpec obtained{};
  // No changes allowed: the callback always sees exactly this format, SDL converts for the device.
  device_ = SDL_OpenAudioDevice(nullptr, 0, &wanted, &obtained, 0);
  if (device_ == 0) {
    ReportNoSound(SDL_GetError());
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return;
  }
  SDL_PauseAudioDevice(device_, 0);
}

SdlCueOutput::~SdlCueOutput() {
  if (device_ == 0) return;
  SDL_CloseAudioDevice(device_);  // the callback has stopped for good before playback_ goes
  SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

void SdlCueOutput::Play(const Cue& cue) {
  if (device_ == 0) return;
  std::lock_guard lock(playback_->mutex);
  playback_->samples = cue.samples;
  playback_->position = 0;
  playback_->startedAt = Clock::now();
}

void SdlCueOutput::WaitUntilDone() {
  if (device_ == 0) return;
  std::unique_lock lock(playback_->mutex);
  const Clock::time_point end = playback_->startedAt + LengthOf(playback_->samples.size());
  playback_->ranOut.wait_until(lock, end + kLateDeviceGrace, [this] { return playback_->Finished(); });
  lock.unlock();
  std::this_thread::sleep_until(end);
}

}  // namespace tilemoor
