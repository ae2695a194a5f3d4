// The audio devices behind SystemAudioBackend: PulseAudio through its simple API, ALSA, and a
// device clocked by the steady clock that plays into nothing or into a file. The two sound
// libraries are loaded with dlopen when the first device opens - on the sound output's thread,
// never on the way to the window - and stay loaded; only their headers are used at build time.

#include "AudioDevices.h"

#include <dlfcn.h>
#include <fcntl.h>
#include <pulse/error.h>
#include <pulse/simple.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string_view>
#include <system_error>
#include <thread>
#include <vector>

#include "AlsaDevice.h"
#include "CueOutput.h"

namespace tilemoor {
namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::nanoseconds;

constexpr std::uint8_t kSilence = 0x80;
// What a device holds ahead of the listener: enough to ride out a busy moment of the machine (on
// two cores loaded ten deep the sound thread and the server were seen to stall for over 100 ms at
// start-up, and the opening cue was heard with a gap). A cut-off is still heard at once: the
// device drops what it holds (a flush) before the next cue.
constexpr std::uint32_t kBufferSamples = 2000;  // 250 ms
constexpr unsigned kBufferMicroseconds = 250'000;

nanoseconds SamplesToTime(std::int64_t samples) { return nanoseconds(samples * 1'000'000'000 / kCueSampleRate); }

// A shared library and some of its functions, loaded once per run and kept.
class Library {
 public:
  // Loads `soname`; false (and `whyNot`) when it or any of `symbols` is missing.
  bool Load(const char* soname, std::string& whyNot) {
    std::call_once(once_, [&] { handle_ = dlopen(soname, RTLD_LAZY | RTLD_LOCAL); });
    if (handle_ == nullptr) whyNot = std::string(soname) + " is not installed";
    return handle_ != nullptr;
  }
  template <typename Function>
  bool Find(Function*& function, const char* name, std::string& whyNot) {
    function = reinterpret_cast<Function*>(dlsym(handle_, name));
    if (function == nullptr) whyNot = std::string("no ") + name;
    return function != nullptr;
  }

 private:
  std::once_flag once_;
  void* handle_ = nullptr;
};

// ---- PulseAudio ---------------------------------------------------------------------------

struct PulseApi {
  decltype(&pa_simple_new) simpleNew = nullptr;
  decltype(&pa_simple_free) simpleFree = nullptr;
  decltype(&pa_simple_write) write = nullptr;
  decltype(&pa_simple_flush) flush = nullptr;
  decltype(&pa_simple_get_latency) latency = nullptr;
  decltype(&pa_strerror) strerror = nullptr;

  bool Load(std::string& whyNot) {
    static Library simple;
    static Library pulse;
    return simple.Load("libpulse-simple.so.0", whyNot) && pulse.Load("libpulse.so.0", whyNot) &&
           simple.Find(simpleNew, "pa_simple_new", whyNot) && simple.Find(simpleFree, "pa_simple_free", whyNot) &&
           simple.Find(write, "pa_simple_write", whyNot) && simple.Find(flush, "pa_simple_flush", whyNot) &&
           simple.Find(latency, "pa_simple_get_latency", whyNot) && pulse.Find(strerror, "pa_strerror", whyNot);
  }
};

// How long the sound thread waits for the PulseAudio server to take a new stream. A server that
// takes the connection but never answers - a stopped daemon - would hold it for libpulse's own
// 30 s, and the game could not say for that long that it has no sound. A server on the machine
// answers within milliseconds, one still starting within a second or so.
constexpr std::chrono::seconds kConnectPatience{3};

// Connects to the server through the simple API on a thread of its own, which the sound thread
// waits for at most kConnectPatience. Past that the attempt goes on by itself, and the stream it
// makes, should the server answer after all, is the next connection's: sound comes back with the
// server. A stream nobody will take any more is freed by the attempt.
class PulseConnection {
 public:
  PulseConnection() = default;
  PulseConnection(const PulseConnection&) = delete;
  PulseConnection& operator=(const PulseConnection&) = delete;
  ~PulseConnection() {
    if (!attempt_) return;
    std::lock_guard lock(attempt_->mutex);
    if (!attempt_->done) {
      attempt_->abandoned = true;
    } else if (attempt_->stream != nullptr) {
      attempt_->simpleFree(attempt_->stream);
    }
  }

  // Runs `connect` (the simple API's pa_simple_new, given where to put its error) on the
  // attempt's thread, or takes up the attempt still under way. False when it has not finished
  // within kConnectPatience; otherwise `stream` is what it made (null, with `error`, when it
  // failed).
  template <typename Call>
  bool Connect(Call connect, decltype(&pa_simple_free) simpleFree, pa_simple*& stream, int& error) {
    if (!attempt_) {
      auto attempt = std::make_shared<Attempt>();
      attempt->simpleFree = simpleFree;
      try {
        std::thread([attempt, connect] { attempt->Run(connect); }).detach();
      } catch (const std::system_error&) {
        attempt->Run(connect);  // no thread to be had: wait here, as long as libpulse takes
      }
      attempt_ = std::move(attempt);
    }
    std::unique_lock lock(attempt_->mutex);
    if (!attempt_->finished.wait_for(lock, kConnectPatience, [this] { return attempt_->done; })) return false;
    stream = attempt_->stream;
    error = attempt_->error;
    lock.unlock();
    attempt_.reset();
    return true;
  }

 private:
  struct Attempt {
    std::mutex mutex;
    std::condition_variable finished;
    bool done = false;
    bool abandoned = false;  // nobody takes the stream: the attempt frees it
    pa_simple* stream = nullptr;
    int error = 0;
    decltype(&pa_simple_free) simpleFree = nullptr;

    template <typename Call>
    void Run(const Call& connect) {
      int madeError = 0;
      pa_simple* made = connect(&madeError);
      std::lock_guard lock(mutex);
      done = true;
      if (abandoned) {
        if (made != nullptr) simpleFree(made);
        return;
      }
      stream = made;
      error = madeError;
      finished.notify_all();
    }
  };
  std::shared_ptr<Attempt> attempt_;
};

class PulseDevice : public AudioDevice {
 public:
  PulseDevice(const PulseApi& api, pa_simple* stream) : api_(api), stream_(stream) {}
  ~PulseDevice() override { api_.simpleFree(stream_); }

  static std::unique_ptr<AudioDevice> Open(const PulseApi& api, PulseConnection& connecting, std::string& whyNot) {
    const pa_sample_spec format{PA_SAMPLE_U8, static_cast<std::uint32_t>(kCueSampleRate), 1};
    pa_buffer_attr buffer{};
    buffer.maxlength = static_cast<std::uint32_t>(-1);
    buffer.tlength = kBufferSamples;
    buffer.prebuf = kBufferSamples / 25;  // start as soon as a cue's first samples are there
    buffer.minreq = static_cast<std::uint32_t>(-1);
    buffer.fragsize = static_cast<std::uint32_t>(-1);
    const auto connect = [simpleNew = api.simpleNew, format, buffer](int* error) {
      return simpleNew(nullptr, "Tilemoor", PA_STREAM_PLAYBACK, nullptr, "Sound cues", &format, nullptr, &buffer,
                       error);
    };
    int error = 0;
    pa_simple* stream = nullptr;
    if (!connecting.Connect(connect, api.simpleFree, stream, error)) {
      whyNot = "PulseAudio: the server has not answered for " + std::to_string(kConnectPatience.count()) + " s";
      return nullptr;
    }
    if (stream == nullptr) {
      whyNot = std::string("PulseAudio: ") + api.strerror(error);
      return nullptr;
    }
    return std::make_unique<PulseDevice>(api, stream);
  }

  bool Write(std::span<const std::uint8_t> samples) override {
    int error = 0;
    return api_.write(stream_, samples.data(), samples.size(), &error) == 0;
  }
  bool Flush() override {
    int error = 0;
    return api_.flush(stream_, &error) == 0;
  }
  std::optional<nanoseconds> Pending() override {
    int error = 0;
    const pa_usec_t latency = api_.latency(stream_, &error);
    if (latency == static_cast<pa_usec_t>(-1)) return std::nullopt;
    return std::chrono::microseconds(latency);
  }

 private:
  const PulseApi& api_;
  pa_simple* stream_;
};

// ---- ALSA ---------------------------------------------------------------------------------

void IgnoreAlsaError(const char*, int, const char*, int, const char*, ...) {}

// Whether the device defined by `pcm` is PulseAudio's plugin or lies over one (its slave,
// named or defined in place), at most `depth` plugins down.
bool GoesThroughPulseAudio(const AlsaApi& api, snd_config_t* top, snd_config_t* pcm, int depth);

bool NamedDeviceGoesThroughPulseAudio(const AlsaApi& api, snd_config_t* top, const char* name, int depth) {
  snd_config_t* definition = nullptr;
  if (api.configSearchDefinition(top, "pcm", name, &definition) < 0) return false;
  const bool pulse = GoesThroughPulseAudio(api, top, definition, depth);
  api.configDelete(definition);  // an expanded copy
  return pulse;
}

bool GoesThroughPulseAudio(const AlsaApi& api, snd_config_t* top, snd_config_t* pcm, int depth) {
  if (depth <= 0) return false;
  snd_config_t* node = nullptr;
  const char* text = nullptr;
  if (api.configSearch(pcm, "type", &node) == 0 && api.configGetString(node, &text) == 0 &&
      std::string_view(text) == "pulse")
    return true;
  if (api.configSearch(pcm, "slave.pcm", &node) != 0) return false;
  if (api.configGetType(node) == SND_CONFIG_TYPE_COMPOUND) return GoesThroughPulseAudio(api, top, node, depth - 1);
  return api.configGetString(node, &text) == 0 && NamedDeviceGoesThroughPulseAudio(api, top, text, depth - 1);
}

}  // namespace

bool AlsaApi::Load(std::string& whyNot) {
  static Library alsa;
  decltype(&snd_lib_error_set_handler) setErrorHandler = nullptr;
  const bool loaded =
      alsa.Load("libasound.so.2", whyNot) && alsa.Find(open, "snd_pcm_open", whyNot) &&
      alsa.Find(setParams, "snd_pcm_set_params", whyNot) && alsa.Find(writei, "snd_pcm_writei", whyNot) &&
      alsa.Find(recover, "snd_pcm_recover", whyNot) && alsa.Find(drop, "snd_pcm_drop", whyNot) &&
      alsa.Find(prepare, "snd_pcm_prepare", whyNot) && alsa.Find(start, "snd_pcm_start", whyNot) &&
      alsa.Find(state, "snd_pcm_state", whyNot) && alsa.Find(delay, "snd_pcm_delay", whyNot) &&
      alsa.Find(close, "snd_pcm_close", whyNot) && alsa.Find(strerror, "snd_strerror", whyNot) &&
      alsa.Find(configUpdateRef, "snd_config_update_ref", whyNot) &&
      alsa.Find(configUnref, "snd_config_unref", whyNot) && alsa.Find(configSearch, "snd_config_search", whyNot) &&
      alsa.Find(configSearchDefinition, "snd_config_search_definition", whyNot) &&
      alsa.Find(configGetType, "snd_config_get_type", whyNot) &&
      alsa.Find(configGetString, "snd_config_get_string", whyNot) &&
      alsa.Find(configDelete, "snd_config_delete", whyNot) &&
      alsa.Find(setErrorHandler, "snd_lib_error_set_handler", whyNot);
  // Without a sound card ALSA writes a screenful of its own errors to stderr; we say it in one line.
  if (loaded) setErrorHandler(&IgnoreAlsaError);
  return loaded;
}

AlsaDevice::~AlsaDevice() { api_.close(pcm_); }

std::unique_ptr<AudioDevice> AlsaDevice::Open(const AlsaApi& api, std::string& whyNot) {
  snd_pcm_t* pcm = nullptr;
  int error = api.open(&pcm, "default", SND_PCM_STREAM_PLAYBACK, 0);
  if (error == 0) {
    error = api.setParams(pcm, SND_PCM_FORMAT_U8, SND_PCM_ACCESS_RW_INTERLEAVED, 1, kCueSampleRate, 1,
                          kBufferMicroseconds);
    if (error != 0) api.close(pcm);
  }
  if (error != 0) {
    whyNot = std::string("ALSA: ") + api.strerror(error);
    return nullptr;
  }
  return std::make_unique<AlsaDevice>(api, pcm);
}

bool AlsaDevice::Write(std::span<const std::uint8_t> samples) {
  while (!samples.empty()) {
    snd_pcm_sframes_t written = api_.writei(pcm_, samples.data(), samples.size());
    if (written < 0) written = api_.recover(pcm_, static_cast<int>(written), 1);  // after an underrun
    if (written < 0) return false;
    samples = samples.subspan(static_cast<std::size_t>(written));
  }
  return true;
}

bool AlsaDevice::Flush() { return api_.drop(pcm_) == 0 && api_.prepare(pcm_) == 0; }

std::optional<nanoseconds> AlsaDevice::Pending() {
  switch (api_.state(pcm_)) {
    case SND_PCM_STATE_PREPARED:  // holds a cue too short to reach the start threshold
      if (api_.start(pcm_) != 0 || api_.state(pcm_) != SND_PCM_STATE_RUNNING) return std::nullopt;
      [[fallthrough]];
    case SND_PCM_STATE_RUNNING: {
      snd_pcm_sframes_t frames = 0;
      const int error = api_.delay(pcm_, &frames);
      if (error == -EPIPE) return nanoseconds(0);  // ran dry just now
      if (error != 0) return std::nullopt;
      return SamplesToTime(std::max<snd_pcm_sframes_t>(frames, 0));
    }
    case SND_PCM_STATE_XRUN:  // ran dry: everything has been played
      return nanoseconds(0);
    default:
      return std::nullopt;
  }
}

bool AlsaDefaultIsPulseAudio(const AlsaApi& api) {
  snd_config_t* top = nullptr;
  if (api.configUpdateRef(&top) < 0) return false;
  const bool pulse = NamedDeviceGoesThroughPulseAudio(api, top, "default", 8);
  api.configUnref(top);
  return pulse;
}

namespace {

// ---- A device clocked by the steady clock -------------------------------------------------

// Plays at 8000 samples a second into nothing, or into a file: a sample reaches the file when it
// would be heard. It holds at most kBufferSamples ahead, like a real device, so a writer is held
// back to the pace of playing; it stops when it runs dry and starts with the next sample.
class ClockedDevice : public AudioDevice {
 public:
  explicit ClockedDevice(int fd) : fd_(fd) { held_.reserve(kBufferSamples); }
  ~ClockedDevice() override {
    Advance();
    if (fd_ >= 0) ::close(fd_);
  }

  bool Write(std::span<const std::uint8_t> samples) override {
    while (!samples.empty()) {
      if (!Advance()) return false;
      const std::size_t room = kBufferSamples - held_.size();
      if (room == 0) {
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
        continue;
      }
      const std::size_t taken = std::min(room, samples.size());
      if (held_.empty()) playedUpTo_ = Clock::now();
      held_.insert(held_.end(), samples.begin(), samples.begin() + static_cast<std::ptrdiff_t>(taken));
      samples = samples.subspan(taken);
    }
    return true;
  }
  bool Flush() override {
    const bool ok = Advance();
    held_.clear();
    return ok;
  }
  std::optional<nanoseconds> Pending() override {
    if (!Advance()) return std::nullopt;
    return SamplesToTime(static_cast<std::int64_t>(held_.size())) - (Clock::now() - playedUpTo_);
  }

 private:
  // Plays the samples whose time has come; false when the file cannot take them.
  bool Advance() {
    if (held_.empty()) return true;
    const Clock::time_point now = Clock::now();
    const auto due = static_cast<std::size_t>((now - playedUpTo_) * kCueSampleRate / std::chrono::seconds(1));
    const std::size_t played = std::min(due, held_.size());
    if (played == 0) return true;
    bool ok = true;
    for (std::size_t done = 0; fd_ >= 0 && done < played;) {
      const ssize_t n = ::write(fd_, held_.data() + done, played - done);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) {
        ok = false;
        break;
      }
      done += static_cast<std::size_t>(n);
    }
    held_.erase(held_.begin(), held_.begin() + static_cast<std::ptrdiff_t>(played));
    playedUpTo_ += SamplesToTime(static_cast<std::int64_t>(played));
    return ok;
  }

  int fd_;
  std::vector<std::uint8_t> held_;  // written, not yet heard
  Clock::time_point playedUpTo_;    // when the first held sample is heard
};

class ClockedBackend : public AudioBackend {
 public:
  explicit ClockedBackend(std::string path) : path_(std::move(path)) {}
  std::unique_ptr<AudioDevice> Open(std::string& whyNot) override {
    int fd = -1;
    if (!path_.empty()) {
      const int truncate = opened_ ? 0 : O_TRUNC;
      fd = ::open(path_.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC | truncate, 0644);
      if (fd < 0) {
        whyNot = path_ + ": " + std::strerror(errno);
        return nullptr;
      }
    }
    opened_ = true;
    return std::make_unique<ClockedDevice>(fd);
  }

 private:
  std::string path_;
  bool opened_ = false;
};

// ---- The system's sound -------------------------------------------------------------------

class SystemBackend : public AudioBackend {
 public:
  SystemBackend(bool pulse, bool alsa) : tryPulse_(pulse), tryAlsa_(alsa) {}
  std::unique_ptr<AudioDevice> Open(std::string& whyNot) override {
    std::string pulseWhyNot;
    if (tryPulse_ && pulse_.Load(pulseWhyNot)) {
      if (auto device = PulseDevice::Open(pulse_, pulseConnection_, pulseWhyNot)) return device;
    }
    std::string alsaWhyNot;
    if (tryAlsa_ && alsa_.Load(alsaWhyNot)) {
      // Through PulseAudio's own plugin ALSA would reach the server that has just failed, and
      // wait on it as long again.
      if (tryPulse_ && AlsaDefaultIsPulseAudio(alsa_)) {
        alsaWhyNot = "ALSA: the default device is PulseAudio's, not tried again";
      } else if (auto device = AlsaDevice::Open(alsa_, alsaWhyNot)) {
        return device;
      }
    }
    whyNot = pulseWhyNot.empty() ? alsaWhyNot : alsaWhyNot.empty() ? pulseWhyNot : pulseWhyNot + "; " + alsaWhyNot;
    return nullptr;
  }

 private:
  bool tryPulse_;
  bool tryAlsa_;
  PulseApi pulse_;
  PulseConnection pulseConnection_;
  AlsaApi alsa_;
};

class NoBackend : public AudioBackend {
 public:
  explicit NoBackend(std::string whyNot) : whyNot_(std::move(whyNot)) {}
  std::unique_ptr<AudioDevice> Open(std::string& whyNot) override {
    whyNot = whyNot_;
    return nullptr;
  }

 private:
  std::string whyNot_;
};

}  // namespace

std::unique_ptr<AudioBackend> SystemAudioBackend() {
  const char* value = std::getenv("TILEMOOR_AUDIO");
  const std::string_view choice = value != nullptr ? value : "";
  if (choice.empty()) return std::make_unique<SystemBackend>(true, true);
  if (choice == "pulse") return std::make_unique<SystemBackend>(true, false);
  if (choice == "alsa") return std::make_unique<SystemBackend>(false, true);
  if (choice == "none") return std::make_unique<ClockedBackend>("");
  if (choice.starts_with("file:")) return std::make_unique<ClockedBackend>(std::string(choice.substr(5)));
  return std::make_unique<NoBackend>("TILEMOOR_AUDIO=" + std::string(choice) + " names no audio output");
}

}  // namespace tilemoor
