// The audio devices behind SystemAudioBackend: PulseAudio (one stream, resting between uses), ALSA, and a
// device clocked by the steady clock that plays into nothing or into a file. The two sound
// libraries are loaded with dlopen when the first device opens - on the sound output's thread,
// never on the way to the window - and stay loaded; only their headers are used at build time.

#include "AudioDevices.h"

#include <dlfcn.h>
#include <fcntl.h>
#include <pulse/error.h>
#include <pulse/introspect.h>
#include <pulse/context.h>
#include <pulse/rtclock.h>
#include <pulse/stream.h>
#include <pulse/thread-mainloop.h>
#include <pulse/timeval.h>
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
  decltype(&pa_threaded_mainloop_new) loopNew = nullptr;
  decltype(&pa_threaded_mainloop_free) loopFree = nullptr;
  decltype(&pa_threaded_mainloop_start) loopStart = nullptr;
  decltype(&pa_threaded_mainloop_stop) loopStop = nullptr;
  decltype(&pa_threaded_mainloop_lock) lock = nullptr;
  decltype(&pa_threaded_mainloop_unlock) unlock = nullptr;
  decltype(&pa_threaded_mainloop_wait) wait = nullptr;
  decltype(&pa_threaded_mainloop_signal) signal = nullptr;
  decltype(&pa_threaded_mainloop_get_api) loopApi = nullptr;
  decltype(&pa_context_new) contextNew = nullptr;
  decltype(&pa_context_unref) contextUnref = nullptr;
  decltype(&pa_context_connect) contextConnect = nullptr;
  decltype(&pa_context_disconnect) contextDisconnect = nullptr;
  decltype(&pa_context_get_state) contextState = nullptr;
  decltype(&pa_context_set_state_callback) onContextState = nullptr;
  decltype(&pa_context_errno) contextErrno = nullptr;
  decltype(&pa_context_get_server_info) serverInfo = nullptr;
  decltype(&pa_stream_new) streamNew = nullptr;
  decltype(&pa_stream_unref) streamUnref = nullptr;
  decltype(&pa_stream_connect_playback) connectPlayback = nullptr;
  decltype(&pa_stream_get_state) streamState = nullptr;
  decltype(&pa_stream_set_state_callback) onStreamState = nullptr;
  decltype(&pa_stream_set_write_callback) onWritable = nullptr;
  decltype(&pa_stream_writable_size) writableSize = nullptr;
  decltype(&pa_stream_write) write = nullptr;
  decltype(&pa_stream_flush) flush = nullptr;
  decltype(&pa_stream_cork) cork = nullptr;
  decltype(&pa_stream_update_timing_info) updateTiming = nullptr;
  decltype(&pa_stream_get_timing_info) timing = nullptr;
  decltype(&pa_timeval_age) age = nullptr;
  decltype(&pa_operation_get_state) operationState = nullptr;
  decltype(&pa_operation_unref) operationUnref = nullptr;
  decltype(&pa_strerror) strerror = nullptr;
  decltype(&pa_context_rttime_new) timerNew = nullptr;
  decltype(&pa_rtclock_now) clockNow = nullptr;

  bool Load(std::string& whyNot) {
    static Library pulse;
    return pulse.Load("libpulse.so.0", whyNot) && pulse.Find(loopNew, "pa_threaded_mainloop_new", whyNot) &&
           pulse.Find(loopFree, "pa_threaded_mainloop_free", whyNot) &&
           pulse.Find(loopStart, "pa_threaded_mainloop_start", whyNot) &&
           pulse.Find(loopStop, "pa_threaded_mainloop_stop", whyNot) &&
           pulse.Find(lock, "pa_threaded_mainloop_lock", whyNot) &&
           pulse.Find(unlock, "pa_threaded_mainloop_unlock", whyNot) &&
           pulse.Find(wait, "pa_threaded_mainloop_wait", whyNot) &&
           pulse.Find(signal, "pa_threaded_mainloop_signal", whyNot) &&
           pulse.Find(loopApi, "pa_threaded_mainloop_get_api", whyNot) &&
           pulse.Find(contextNew, "pa_context_new", whyNot) && pulse.Find(contextUnref, "pa_context_unref", whyNot) &&
           pulse.Find(contextConnect, "pa_context_connect", whyNot) &&
           pulse.Find(contextDisconnect, "pa_context_disconnect", whyNot) &&
           pulse.Find(contextState, "pa_context_get_state", whyNot) &&
           pulse.Find(onContextState, "pa_context_set_state_callback", whyNot) &&
           pulse.Find(contextErrno, "pa_context_errno", whyNot) &&
           pulse.Find(serverInfo, "pa_context_get_server_info", whyNot) && pulse.Find(streamNew, "pa_stream_new", whyNot) &&
           pulse.Find(streamUnref, "pa_stream_unref", whyNot) &&
           pulse.Find(connectPlayback, "pa_stream_connect_playback", whyNot) &&
           pulse.Find(streamState, "pa_stream_get_state", whyNot) &&
           pulse.Find(onStreamState, "pa_stream_set_state_callback", whyNot) &&
           pulse.Find(onWritable, "pa_stream_set_write_callback", whyNot) &&
           pulse.Find(writableSize, "pa_stream_writable_size", whyNot) && pulse.Find(write, "pa_stream_write", whyNot) &&
           pulse.Find(flush, "pa_stream_flush", whyNot) && pulse.Find(cork, "pa_stream_cork", whyNot) &&
           pulse.Find(updateTiming, "pa_stream_update_timing_info", whyNot) &&
           pulse.Find(timing, "pa_stream_get_timing_info", whyNot) && pulse.Find(age, "pa_timeval_age", whyNot) &&
           pulse.Find(operationState, "pa_operation_get_state", whyNot) &&
           pulse.Find(operationUnref, "pa_operation_unref", whyNot) && pulse.Find(strerror, "pa_strerror", whyNot) &&
           pulse.Find(timerNew, "pa_context_rttime_new", whyNot) && pulse.Find(clockNow, "pa_rtclock_now", whyNot);
  }
};

// How long the sound thread waits for the PulseAudio server to take a new stream. A server that
// takes the connection but never answers - a stopped daemon - would hold it for libpulse's own
// 30 s, and the game could not say for that long that it has no sound. A server on the machine
// answers within milliseconds, one still starting within a second or so. A connection not made
// by then goes on by itself, and the next device takes it up: sound comes back with the server.
constexpr std::chrono::seconds kConnectPatience{3};

// One playback stream on the PulseAudio server (or PipeWire's), with its own connection and the
// library's event thread. Every call waits (holding the event thread's lock only while it looks)
// for as long as the server takes, as a device's calls do.
//
// A stream that is not wanted rests: connected, playing nothing, and after kPauseAfter of rest
// paused on the server (corked), so that a sound card behind it may sleep. Closing and connecting
// afresh would be no good on a server that plays ahead and takes back (rewinds) what it played
// ahead: PulseAudio's null sink, with no stream playing, plays two seconds of silence ahead, and
// takes back only as much as a newcomer's latency (0.1 s), so the newcomer's first samples wait up
// to two seconds. A stream that has rested, paused or not, plays again at once.
class PulseStream {
 public:
  static constexpr std::chrono::seconds kPauseAfter{30};

  explicit PulseStream(const PulseApi& api) : api_(api) {}
  PulseStream(const PulseStream&) = delete;
  PulseStream& operator=(const PulseStream&) = delete;
  ~PulseStream() {
    if (loop_ != nullptr) api_.loopStop(loop_);  // the event thread ends; nothing calls back any more
    if (stream_ != nullptr) api_.streamUnref(stream_);
    if (context_ != nullptr) {
      api_.contextDisconnect(context_);
      api_.contextUnref(context_);
    }
    if (loop_ != nullptr) api_.loopFree(loop_);
  }

  // Connects to the server and opens the stream, waiting at most kConnectPatience; false (and
  // `whyNot`) when either fails, or has not finished by then: then Connecting() tells whether it
  // goes on, and a later call takes it up where it is.
  bool Connect(std::string& whyNot) {
    if (loop_ == nullptr) {
      loop_ = api_.loopNew();
      if (loop_ == nullptr) return Failed("no event loop", whyNot);
      context_ = api_.contextNew(api_.loopApi(loop_), "Tilemoor");
      if (context_ == nullptr) return Failed("no connection", whyNot);
      api_.onContextState(context_, &Wake<pa_context>, this);
      const Locked locked(*this);
      if (api_.contextConnect(context_, nullptr, PA_CONTEXT_NOFLAGS, nullptr) < 0 || api_.loopStart(loop_) < 0) {
        return Failed(api_.strerror(api_.contextErrno(context_)), whyNot);
      }
    }
    const Locked locked(*this);
    const pa_usec_t giveUpAt = api_.clockNow() + std::chrono::microseconds(kConnectPatience).count();
    pa_time_event* patience = api_.timerNew(context_, giveUpAt, &WakeAtDeadline, this);
    const auto waitUntil = [&](auto done) {
      while (!done() && Connecting() && api_.clockNow() < giveUpAt) api_.wait(loop_);
      return done();
    };
    bool ready = waitUntil([&] { return api_.contextState(context_) == PA_CONTEXT_READY; });
    if (ready && stream_ == nullptr) ready = OpenStream();
    if (ready) ready = waitUntil([&] { return api_.streamState(stream_) == PA_STREAM_READY && serverKnown_; });
    if (patience != nullptr) api_.loopApi(loop_)->time_free(patience);
    if (ready) return true;
    if (Connecting()) {
      return Failed("the server has not answered for " + std::to_string(kConnectPatience.count()) + " s", whyNot);
    }
    return Failed(api_.strerror(api_.contextErrno(context_)), whyNot);
  }

  // Whether a connection not yet made is still under way.
  bool Connecting() const {
    return context_ != nullptr && PA_CONTEXT_IS_GOOD(api_.contextState(context_)) &&
           (stream_ == nullptr || PA_STREAM_IS_GOOD(api_.streamState(stream_)));
  }

  // On PulseAudio the samples of a cue's beginning are held back and go to the server in one
  // piece, once the whole cue is written (Pending asks) or the server has no room for more; later
  // ones go at once. After a flush the stream has run dry on the server, and PulseAudio (16)
  // answers every piece that comes before the sink plays on by taking back what the sink has
  // played ahead of time: from the second piece on, that is the first pieces' samples, which are
  // lost. PipeWire's service takes pieces as they come, and there one large first piece was seen
  // to leave a gap in a long cue a few hundred milliseconds later (in 3 of 20 runs).
  bool Write(std::span<const std::uint8_t> samples) {
    const Locked locked(*this);
    for (const std::uint8_t sample : samples) held_.push_back(static_cast<std::int16_t>((sample - kSilence) * 256));
    if (flushed_ && !pipeWire_ && held_.size() * kBytesPerSample < api_.writableSize(stream_)) return Good();
    return Send();
  }

  // Drops what the server holds; a resting stream plays again.
  bool Flush() {
    const Locked locked(*this);
    held_.clear();
    if (!Good()) return false;
    resting_ = false;
    if (corked_) {
      pa_operation* resume = api_.cork(stream_, 0, nullptr, nullptr);
      if (resume == nullptr) return false;
      api_.operationUnref(resume);  // in order with the flush; its answer is not needed
      corked_ = false;
    }
    flushed_ = false;
    return AwaitAnswer(api_.flush(stream_, &Flushed, this)) && flushed_ && Good();
  }

  // What the server has still to play, from its own account asked for afresh: libpulse's guess
  // between accounts (interpolation) strays by up to a tenth of a second after a flush.
  std::optional<nanoseconds> Pending() {
    const Locked locked(*this);
    if (!held_.empty() && !Send()) return std::nullopt;
    while (Good()) {
      pa_operation* ask = api_.updateTiming(stream_, &Answered, this);
      if (ask == nullptr) return std::nullopt;
      AwaitAnswer(ask);
      // The library knows its write index again from an account asked for after the write.
      const pa_timing_info* timing = api_.timing(stream_);
      if (timing != nullptr && !timing->write_index_corrupt && !timing->read_index_corrupt) return Unheard(*timing);
    }
    return std::nullopt;
  }

  // Lets the stream rest (it is paused kPauseAfter later unless used again), without waiting for
  // the server; false when the stream is gone.
  bool Rest() {
    const Locked locked(*this);
    if (!Good()) return false;
    if (!resting_) {
      resting_ = true;
      const pa_usec_t due = api_.clockNow() + std::chrono::microseconds(kPauseAfter).count();
      if (pauseTimer_ != nullptr) api_.loopApi(loop_)->time_free(pauseTimer_);
      pauseTimer_ = api_.timerNew(context_, due, &PauseIfResting, this);
    }
    return true;
  }

 private:
  // Waits for the server's answer to `asked` (as long as it takes, while the connection holds)
  // and lets the operation go; whether it was answered.
  bool AwaitAnswer(pa_operation* asked) {
    if (asked == nullptr) return false;
    while (api_.operationState(asked) == PA_OPERATION_RUNNING && Good()) api_.wait(loop_);
    const bool answered = api_.operationState(asked) == PA_OPERATION_DONE;
    api_.operationUnref(asked);
    return answered;
  }

  // Sends what is held back, waiting for room as long as the server takes; with the lock held.
  bool Send() {
    std::span<const std::int16_t> rest(held_);
    while (!rest.empty()) {
      if (!Good()) return false;
      const std::size_t room = api_.writableSize(stream_);
      if (room == static_cast<std::size_t>(-1)) return false;
      if (room < kBytesPerSample) {
        api_.wait(loop_);  // until the server asks for more
        continue;
      }
      const std::size_t taken = std::min(room / kBytesPerSample, rest.size());
      // After a flush the server goes on reading (silence) while the samples are on their way,
      // so the first ones go where it reads next, not where the flush left off (a rewinding
      // server would drop the ones it has read past).
      const pa_seek_mode_t from = flushed_ ? PA_SEEK_RELATIVE_ON_READ : PA_SEEK_RELATIVE;
      if (api_.write(stream_, rest.data(), taken * kBytesPerSample, nullptr, 0, from) < 0) return false;
      flushed_ = false;
      rest = rest.subspan(taken);
    }
    held_.clear();
    return true;
  }

  // Creates the stream and asks for it to be connected; with the lock held.
  bool OpenStream() {
    // 16-bit samples, though the cues have 8: a server that fills a stream run dry with zero
    // bytes (PipeWire's PulseAudio service does) then fills it with silence, not with the
    // lowest level of 8-bit samples, which is heard as a click at both ends of every pause.
    const pa_sample_spec format{PA_SAMPLE_S16LE, static_cast<std::uint32_t>(kCueSampleRate), 1};
    stream_ = api_.streamNew(context_, "Sound cues", &format, nullptr);
    if (stream_ == nullptr) return false;
    api_.onStreamState(stream_, &Wake<pa_stream>, this);
    api_.onWritable(stream_, &WakeWritable, this);
    pa_buffer_attr buffer{};
    buffer.maxlength = static_cast<std::uint32_t>(-1);
    buffer.tlength = kBufferSamples * kBytesPerSample;  // the whole latency, the server's share included
    buffer.prebuf = kBufferSamples / 25 * kBytesPerSample;  // start as soon as a cue's first samples are there
    buffer.minreq = static_cast<std::uint32_t>(-1);
    buffer.fragsize = static_cast<std::uint32_t>(-1);
    const auto flags = PA_STREAM_ADJUST_LATENCY;
    if (api_.connectPlayback(stream_, nullptr, &buffer, flags, nullptr, nullptr) < 0) return false;
    pa_operation* ask = api_.serverInfo(context_, &KnowServer, this);
    if (ask == nullptr) return false;
    api_.operationUnref(ask);  // KnowServer says when it is answered
    return true;
  }
  // When the account was made, the server had read up to read_index (past the end of what was
  // written, once it has played all of it), and what it had read was to be heard over sink_usec.
  nanoseconds Unheard(const pa_timing_info& timing) const {
    const std::int64_t unread = timing.write_index - timing.read_index;
    const auto unreadFor = std::chrono::microseconds(unread * 1'000'000 / (kBytesPerSample * kCueSampleRate));
    const auto since = std::chrono::microseconds(api_.age(&timing.timestamp));
    return std::max<nanoseconds>(nanoseconds(0), unreadFor + std::chrono::microseconds(timing.sink_usec) - since);
  }
  static void WakeAtDeadline(pa_mainloop_api*, pa_time_event* timer, const struct timeval*, void* self) {
    Wake(timer, self);
  }

  // Holds the event thread's lock: callbacks run only while it is let go (in `wait`).
  struct Locked {
    explicit Locked(PulseStream& s) : stream(s) { stream.api_.lock(stream.loop_); }
    ~Locked() { stream.api_.unlock(stream.loop_); }
    PulseStream& stream;
  };

  bool Good() const {
    return api_.contextState(context_) == PA_CONTEXT_READY &&
           (stream_ == nullptr || PA_STREAM_IS_GOOD(api_.streamState(stream_)));
  }
  bool Failed(const std::string& reason, std::string& whyNot) {
    whyNot = "PulseAudio: " + reason;
    return false;
  }

  template <typename Object>
  static void Wake(Object*, void* self) {
    auto& me = *static_cast<PulseStream*>(self);
    me.api_.signal(me.loop_, 0);
  }
  static void WakeWritable(pa_stream* stream, std::size_t, void* self) { Wake(stream, self); }
  // On the event thread, kPauseAfter into a rest.
  static void PauseIfResting(pa_mainloop_api* loopApi, pa_time_event* timer, const struct timeval*, void* self) {
    auto& me = *static_cast<PulseStream*>(self);
    loopApi->time_free(timer);
    me.pauseTimer_ = nullptr;
    if (!me.resting_ || me.corked_ || !me.Good()) return;
    if (pa_operation* pause = me.api_.cork(me.stream_, 1, nullptr, nullptr)) {
      me.api_.operationUnref(pause);
      me.corked_ = true;
    }
  }
  static void Answered(pa_stream* stream, int, void* self) { Wake(stream, self); }
  static void KnowServer(pa_context* context, const pa_server_info* server, void* self) {
    auto& me = *static_cast<PulseStream*>(self);
    me.pipeWire_ = server != nullptr && server->server_name != nullptr &&
                  std::string_view(server->server_name).find("PipeWire") != std::string_view::npos;
    me.serverKnown_ = true;
    Wake(context, self);
  }
  static void Flushed(pa_stream* stream, int success, void* self) {
    static_cast<PulseStream*>(self)->flushed_ = success != 0;
    Wake(stream, self);
  }

  static constexpr std::size_t kBytesPerSample = sizeof(std::int16_t);

  const PulseApi& api_;
  pa_threaded_mainloop* loop_ = nullptr;
  pa_context* context_ = nullptr;
  pa_stream* stream_ = nullptr;
  bool resting_ = false;
  bool corked_ = false;
  pa_time_event* pauseTimer_ = nullptr;  // while resting, until the stream is paused
  bool serverKnown_ = false;
  bool pipeWire_ = false;               // PipeWire's PulseAudio service, not PulseAudio itself
  bool flushed_ = false;                // since the last flush, nothing has gone to the server
  std::vector<std::int16_t> held_;      // samples not yet sent (see Write)
};

// A stream lent out as a device; closing the device gives it back to rest (see PulseStream).
class PulseDevice : public AudioDevice {
 public:
  PulseDevice(std::unique_ptr<PulseStream> stream, std::unique_ptr<PulseStream>& resting)
      : stream_(std::move(stream)), resting_(resting) {}
  ~PulseDevice() override {
    if (stream_->Rest()) resting_ = std::move(stream_);
  }

  bool Write(std::span<const std::uint8_t> samples) override { return stream_->Write(samples); }
  bool Flush() override { return stream_->Flush(); }
  std::optional<nanoseconds> Pending() override { return stream_->Pending(); }

 private:
  std::unique_ptr<PulseStream> stream_;
  std::unique_ptr<PulseStream>& resting_;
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
      // The stream that rested since the last device closed, if it is still connected; else the
      // connection still under way, or a new one.
      std::unique_ptr<PulseStream> stream = std::move(restingPulse_);
      if (stream && !stream->Rest()) stream.reset();
      if (!stream) {
        stream = connectingPulse_ ? std::move(connectingPulse_) : std::make_unique<PulseStream>(pulse_);
        if (!stream->Connect(pulseWhyNot)) {
          if (stream->Connecting()) connectingPulse_ = std::move(stream);
          stream.reset();
        }
      }
      if (stream) return std::make_unique<PulseDevice>(std::move(stream), restingPulse_);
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
  AlsaApi alsa_;
  std::unique_ptr<PulseStream> restingPulse_;     // declared after pulse_, which they use
  std::unique_ptr<PulseStream> connectingPulse_;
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
