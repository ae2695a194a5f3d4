// The PulseAudio device: one playback stream with its own connection and libpulse's event
// thread, lent to a device at a time and resting between devices.

#include "PulseDevice.h"

#include <algorithm>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "DeviceFormat.h"

namespace tilemoor {
namespace {

using std::chrono::microseconds;
using std::chrono::nanoseconds;

constexpr std::size_t kBytesPerSample = sizeof(std::int16_t);

// How long the sound thread waits for the server to take a new connection and stream. A server
// that takes the connection but never answers - a stopped daemon - would hold it for libpulse's
// own 30 s, and the game could not say for that long that it has no sound. A server on the
// machine answers within milliseconds, one still starting within a second or so. A connection not
// made by then goes on by itself, and the next device takes it up: sound comes back with the
// server.
constexpr std::chrono::seconds kConnectPatience{3};
// How long any other wait on the server lasts: for the answer to a flush or to a question for its
// account. A server that is slower than that has stalled (a stopped
// daemon); the stream is then given up for good, and the cue with it.
constexpr std::chrono::seconds kAnswerPatience{2};
// PipeWire's longest period by default (2048 frames at 48 kHz).
constexpr nanoseconds kLongestReadAhead = microseconds(42'667);
// How far after where PulseAudio reads next a cue's first samples go after a flush (see Send): 8 ms,
// more than the 5 ms a null sink held at a short latency renders at a time. Why: HACKING.md,
// "What the sound servers do".
constexpr std::int64_t kLeadAfterFlushBytes = 64 * kBytesPerSample;
// The silence sent after a cue on PipeWire's service (see Pad): two of its longest periods.
constexpr std::size_t kPaddingBytes = 2 * 342 * kBytesPerSample;

}  // namespace

bool PulseApi::Load(std::string& whyNot) {
  static SharedLibrary library("libpulse.so.0");
  return library.Load(whyNot) TILEMOOR_PULSE_CALLS(TILEMOOR_FIND_CALL);
}

nanoseconds UnheardByAccount(const pa_timing_info& timing, pa_usec_t age) {
  constexpr std::int64_t kBoundUs = 60'000'000;
  constexpr std::int64_t kBoundBytes = kBoundUs / 1'000'000 * kCueSampleRate * kBytesPerSample;
  std::int64_t unread = 0;
  if (__builtin_sub_overflow(timing.write_index, timing.read_index, &unread)) {
    unread = timing.write_index > timing.read_index ? kBoundBytes : -kBoundBytes;
  }
  unread = std::clamp(unread, -kBoundBytes, kBoundBytes);
  const std::int64_t unreadUs = unread * 1'000'000 / static_cast<std::int64_t>(kBytesPerSample * kCueSampleRate);
  const auto sinkUs = static_cast<std::int64_t>(std::min<pa_usec_t>(timing.sink_usec, kBoundUs));
  const auto ageUs = static_cast<std::int64_t>(std::min<pa_usec_t>(age, kBoundUs));
  return microseconds(std::clamp<std::int64_t>(unreadUs + sinkUs - ageUs, 0, kBoundUs));
}

// One playback stream on the server. A call waits (holding the event thread's lock only while it
// looks) for the server's answer to a flush or a question, never for room to write, and never
// longer than kAnswerPatience.
//
// A stream that is not wanted rests: connected, playing nothing, and after kPauseAfter of rest
// paused on the server (corked), so that a sound card behind it may sleep. A stream that has
// rested, paused or not, plays again at once.
class PulseStream {
 public:
  static constexpr std::chrono::seconds kPauseAfter{30};

  explicit PulseStream(const PulseApi& api) : api_(api) {}
  PulseStream(const PulseStream&) = delete;
  PulseStream& operator=(const PulseStream&) = delete;
  ~PulseStream() {
    if (loop_ != nullptr) api_.pa_threaded_mainloop_stop(loop_);  // the event thread ends; nothing calls back
    if (stream_ != nullptr) api_.pa_stream_unref(stream_);
    if (context_ != nullptr) {
      api_.pa_context_disconnect(context_);
      api_.pa_context_unref(context_);
    }
    if (loop_ != nullptr) api_.pa_threaded_mainloop_free(loop_);
  }

  // Connects to the server and opens the stream, waiting at most kConnectPatience; false (and
  // `whyNot`) when either fails, or has not finished by then: then Connecting() tells whether it
  // goes on, and a later call takes it up where it is.
  bool Connect(std::string& whyNot) {
    if (loop_ == nullptr) {
      loop_ = api_.pa_threaded_mainloop_new();
      if (loop_ == nullptr) return Failed("no event loop", whyNot);
      context_ = api_.pa_context_new(api_.pa_threaded_mainloop_get_api(loop_), "Tilemoor");
      if (context_ == nullptr) return Failed("no connection", whyNot);
      api_.pa_context_set_state_callback(context_, &Wake<pa_context>, this);
      const Locked locked(*this);
      if (api_.pa_context_connect(context_, nullptr, PA_CONTEXT_NOFLAGS, nullptr) < 0 ||
          api_.pa_threaded_mainloop_start(loop_) < 0) {
        return Failed(api_.pa_strerror(api_.pa_context_errno(context_)), whyNot);
      }
    }
    const Locked locked(*this);
    const pa_usec_t giveUpAt = api_.pa_rtclock_now() + microseconds(kConnectPatience).count();
    const auto connecting = [&] { return Connecting(locked); };
    bool ready = WaitUntil(
        locked, [&] { return api_.pa_context_get_state(context_) == PA_CONTEXT_READY; }, connecting, giveUpAt);
    if (ready && stream_ == nullptr) ready = OpenStream(locked);
    if (ready) {
      ready = WaitUntil(
          locked, [&] { return api_.pa_stream_get_state(stream_) == PA_STREAM_READY && server_ != Server::Unknown; },
          connecting, giveUpAt);
    }
    if (ready) return true;
    if (Connecting(locked)) {
      return Failed("the server has not answered for " + std::to_string(kConnectPatience.count()) + " s", whyNot);
    }
    return Failed(api_.pa_strerror(api_.pa_context_errno(context_)), whyNot);
  }

  // Whether a connection not yet made is still under way.
  bool Connecting() {
    if (loop_ == nullptr) return false;
    const Locked locked(*this);
    return Connecting(locked);
  }

  // Whether the stream is still good: connected, and not given up (its server has not missed a
  // deadline, nor stopped playing it).
  bool Alive() {
    const Locked locked(*this);
    return Alive(locked);
  }

  // Never waits for the server: what it has no room for is held, and goes with a later write or
  // with Push, so that a new cue is never held up behind the one before it on a server that is
  // slow to read. On PulseAudio the samples of a cue's beginning are held back and go to the
  // server in one piece, once the whole cue is written (Push) or the server has no room for more;
  // later ones go as room comes. Why: HACKING.md, "What the sound servers do".
  bool Write(std::span<const std::uint8_t> samples) {
    const Locked locked(*this);
    for (const std::uint8_t sample : samples) held_.push_back(static_cast<std::int16_t>((sample - kSilence) * 256));
    if (sent_ == Sent::Nothing && server_ != Server::PipeWire &&
        held_.size() * kBytesPerSample < api_.pa_stream_writable_size(stream_)) {
      return Alive(locked);
    }
    return Send(locked);
  }

  // Drops what the server holds; a resting stream plays again.
  bool Flush() {
    const Locked locked(*this);
    held_.clear();
    allHeardAt_.reset();
    lastHeardAt_.reset();
    if (!Alive(locked)) return false;
    if (use_ == Use::Paused) {
      pa_operation* resume = api_.pa_stream_cork(stream_, 0, nullptr, nullptr);
      if (resume == nullptr) return false;
      api_.pa_operation_unref(resume);  // in order with the flush; its answer is not needed
    }
    use_ = Use::Lent;
    sent_ = Sent::Flushing;
    if (!AwaitAnswer(locked, api_.pa_stream_flush(stream_, &Flushed, this)) || sent_ == Sent::Flushing)
      sent_ = Sent::Samples;
    return sent_ == Sent::Nothing && Alive(locked);
  }

  // Sends what the server has room for, and once all is sent, on PipeWire's service, the silence
  // after it (Pad).
  bool Push() {
    const Locked locked(*this);
    if (!held_.empty() && !Send(locked)) return false;
    if (held_.empty() && server_ == Server::PipeWire && sent_ == Sent::Samples) Pad(locked);
    return Alive(locked);
  }

  // What is still to be heard: what the server has still to play, by its own account asked for
  // afresh, and then what is still held here. Until the server has read everything its latest
  // account counts, later or not; after that only its own latency is left, which it may go on
  // reporting unchanged, so time runs down from the first such account. On PipeWire's service
  // the account is lengthened by a period (ReadAhead), and the silence after a cue (Pad) is not
  // waited for. Why: HACKING.md, "What the sound servers do".
  //
  // A stream whose account says samples are still to be heard, and has not fallen for longer
  // than it said they would take and a whole buffer more, is not being played any more (a
  // server that stopped processing it): it is given up for good, as a stalled one is.
  std::optional<nanoseconds> Unheard() {
    const Locked locked(*this);
    while (Alive(locked)) {
      if (!AwaitAnswer(locked, api_.pa_stream_update_timing_info(stream_, &Answered, this))) return std::nullopt;
      // The library knows its write index again from an account asked for after the write.
      const pa_timing_info* timing = api_.pa_stream_get_timing_info(stream_);
      if (timing == nullptr || timing->write_index_corrupt || timing->read_index_corrupt) continue;
      const pa_usec_t now = api_.pa_rtclock_now();
      // The silence after the cue is not waited for.
      pa_timing_info account = *timing;
      account.write_index -= sent_ == Sent::Padded ? kPaddingBytes : 0;
      const nanoseconds unheard =
          UnheardByAccount(account, api_.pa_timeval_age(&timing->timestamp)) + ReadAhead(locked, *timing);
      if (!held_.empty() || account.read_index < account.write_index) {
        allHeardAt_.reset();
        // What is still held follows what the server has.
        const nanoseconds pending = unheard + SamplesToTime(static_cast<std::int64_t>(held_.size()));
        if (NotPlayedAnyMore(*timing, pending, now)) {
          use_ = Use::GivenUp;
          return std::nullopt;
        }
        lastHeardAt_ = now + static_cast<pa_usec_t>(std::chrono::duration_cast<microseconds>(pending).count());
        return pending;
      }
      notFalling_.reset();
      if (!allHeardAt_) {
        // The latency of a sink that reads in blocks (PulseAudio's null sink: 50 ms) counts to the
        // end of the block it read last, of which the cue's tail may be only the beginning: the
        // account before, with samples still unread, saw that end nearer.
        allHeardAt_ = now + static_cast<pa_usec_t>(std::chrono::duration_cast<microseconds>(unheard).count());
        if (lastHeardAt_) allHeardAt_ = std::min(*allHeardAt_, std::max(*lastHeardAt_, now));
      }
      return microseconds(*allHeardAt_ > now ? *allHeardAt_ - now : 0);
    }
    return std::nullopt;
  }

  // Lets the stream rest: it is paused kPauseAfter later unless used again. Nothing is waited for.
  void Rest() {
    const Locked locked(*this);
    if (use_ != Use::Lent || !Alive(locked)) return;
    use_ = Use::Resting;
    const pa_usec_t due = api_.pa_rtclock_now() + microseconds(kPauseAfter).count();
    if (pauseTimer_ != nullptr) api_.pa_threaded_mainloop_get_api(loop_)->time_free(pauseTimer_);
    pauseTimer_ = api_.pa_context_rttime_new(context_, due, &PauseIfResting, this);
  }

 private:
  // The event thread's lock, held while this lives: callbacks run only while it is let go (in
  // `wait`). Every helper that needs the lock held takes one, so that none is called without it.
  class Locked {
   public:
    explicit Locked(PulseStream& stream) : stream_(&stream) { stream.api_.pa_threaded_mainloop_lock(stream.loop_); }
    ~Locked() {
      if (stream_ != nullptr) stream_->api_.pa_threaded_mainloop_unlock(stream_->loop_);
    }
    Locked(const Locked&) = delete;
    Locked& operator=(const Locked&) = delete;
    // In a callback, which the event thread runs with the lock held.
    static Locked InCallback() { return Locked(); }

   private:
    Locked() = default;
    PulseStream* stream_ = nullptr;  // whose lock this let go of at the end; none in a callback
  };

  // Waits until `done` holds, as long as `keepOn` holds and at the latest until `giveUpAt` (by
  // libpulse's clock, which wakes the wait then); whether `done` holds.
  template <typename Done, typename KeepOn>
  bool WaitUntil(const Locked&, Done done, KeepOn keepOn, pa_usec_t giveUpAt) {
    if (done()) return true;
    pa_time_event* alarm = api_.pa_context_rttime_new(context_, giveUpAt, &WakeAtDeadline, this);
    if (alarm == nullptr) return false;
    while (!done() && keepOn() && api_.pa_rtclock_now() < giveUpAt) api_.pa_threaded_mainloop_wait(loop_);
    api_.pa_threaded_mainloop_get_api(loop_)->time_free(alarm);
    return done();
  }

  // Waits for the server while the stream is good, at most kAnswerPatience; when the server has
  // not answered by then it has stalled, and the stream is given up.
  template <typename Done>
  bool AwaitServer(const Locked& locked, Done done) {
    const pa_usec_t giveUpAt = api_.pa_rtclock_now() + microseconds(kAnswerPatience).count();
    if (WaitUntil(
            locked, done, [&] { return Alive(locked); }, giveUpAt))
      return true;
    if (api_.pa_rtclock_now() >= giveUpAt) use_ = Use::GivenUp;
    return false;
  }

  // Waits for the server's answer to `asked` and lets the operation go; whether it was answered.
  bool AwaitAnswer(const Locked& locked, pa_operation* asked) {
    if (asked == nullptr) return false;
    AwaitServer(locked, [&] { return api_.pa_operation_get_state(asked) != PA_OPERATION_RUNNING; });
    const bool answered = api_.pa_operation_get_state(asked) == PA_OPERATION_DONE;
    api_.pa_operation_unref(asked);
    return answered;
  }

  // Sends silence after the cue, at least a period of PipeWire's service, which then reads the
  // cue's tail too; without waiting: when the server has no room for it yet, a later call sends it.
  void Pad(const Locked&) {
    const std::size_t room = api_.pa_stream_writable_size(stream_);
    if (room == static_cast<std::size_t>(-1) || room < kPaddingBytes) return;
    static const std::vector<std::int16_t> silence(kPaddingBytes / kBytesPerSample, 0);
    if (api_.pa_stream_write(stream_, silence.data(), kPaddingBytes, nullptr, 0, PA_SEEK_RELATIVE) == 0) {
      sent_ = Sent::Padded;
    }
  }

  // What PipeWire's service has read but not yet played (see Unheard): a period, the least it has
  // been seen to read between two accounts (it reads a period at a time), or its longest period by
  // default until it has been seen.
  nanoseconds ReadAhead(const Locked&, const pa_timing_info& timing) {
    if (server_ != Server::PipeWire) return nanoseconds(0);
    if (lastRead_ && timing.read_index > *lastRead_) {
      const std::int64_t step = (timing.read_index - *lastRead_) / static_cast<std::int64_t>(kBytesPerSample);
      readAhead_ = std::min(readAhead_.value_or(kLongestReadAhead), SamplesToTime(step));
    }
    lastRead_ = timing.read_index;
    return readAhead_.value_or(kLongestReadAhead);
  }

  // Whether the account, saying `pending` is still to be heard at `now`, shows a stream the
  // server no longer plays: since an earlier account the server has read nothing and what is
  // still to be heard has not fallen, for longer than that account said was left and a whole
  // buffer more.
  bool NotPlayedAnyMore(const pa_timing_info& timing, nanoseconds pending, pa_usec_t now) {
    const auto pendingUs = static_cast<pa_usec_t>(std::chrono::duration_cast<microseconds>(pending).count());
    if (!notFalling_ || timing.read_index != notFalling_->readIndex || pendingUs + 1000 < notFalling_->pendingUs) {
      notFalling_ = Account{now, pendingUs, timing.read_index};
      return false;
    }
    return now > notFalling_->at + notFalling_->pendingUs + kBufferMicroseconds;
  }

  // Sends as much of what is held back as the server has room for, without waiting.
  bool Send(const Locked& locked) {
    if (!Alive(locked)) return false;
    const std::size_t room = api_.pa_stream_writable_size(stream_);
    if (room == static_cast<std::size_t>(-1)) return false;
    const std::size_t taken = std::min(room / kBytesPerSample, held_.size());
    if (taken == 0) return true;
    // After a flush the server goes on reading (silence) while the samples are on their way, so
    // the first ones go where it reads next, not where the flush left off (a rewinding server
    // would drop the ones it has read past).
    const pa_seek_mode_t from = sent_ == Sent::Nothing ? PA_SEEK_RELATIVE_ON_READ : PA_SEEK_RELATIVE;
    // On PulseAudio they go a little after that (kLeadAfterFlushBytes): the sink takes back what it has
    // played ahead to play them, and what it played last may already have left its monitor.
    const std::int64_t lead = sent_ == Sent::Nothing && server_ == Server::PulseAudio ? kLeadAfterFlushBytes : 0;
    if (api_.pa_stream_write(stream_, held_.data(), taken * kBytesPerSample, nullptr, lead, from) < 0) return false;
    sent_ = Sent::Samples;
    allHeardAt_.reset();
    held_.erase(held_.begin(), held_.begin() + static_cast<std::ptrdiff_t>(taken));
    return true;
  }

  // Creates the stream and asks for it to be connected.
  bool OpenStream(const Locked&) {
    // 16-bit samples, though the cues have 8: a server that fills a stream run dry with zero
    // bytes (PipeWire's PulseAudio service does) then fills it with silence, not with the
    // lowest level of 8-bit samples, which is heard as a click at both ends of every pause. In
    // the machine's own byte order, as `held_` holds them.
    const pa_sample_spec format{PA_SAMPLE_S16NE, static_cast<std::uint32_t>(kCueSampleRate), 1};
    stream_ = api_.pa_stream_new(context_, "Sound cues", &format, nullptr);
    if (stream_ == nullptr) return false;
    api_.pa_stream_set_state_callback(stream_, &Wake<pa_stream>, this);
    api_.pa_stream_set_write_callback(stream_, &WakeWritable, this);
    pa_buffer_attr buffer{};
    buffer.maxlength = static_cast<std::uint32_t>(-1);
    buffer.tlength = kBufferSamples * kBytesPerSample;      // the whole latency, the server's share included
    buffer.prebuf = kBufferSamples / 25 * kBytesPerSample;  // start as soon as a cue's first samples are there
    buffer.minreq = static_cast<std::uint32_t>(-1);
    buffer.fragsize = static_cast<std::uint32_t>(-1);
    if (api_.pa_stream_connect_playback(stream_, nullptr, &buffer, PA_STREAM_ADJUST_LATENCY, nullptr, nullptr) < 0) {
      return false;
    }
    pa_operation* ask = api_.pa_context_get_server_info(context_, &KnowServer, this);
    if (ask == nullptr) return false;
    api_.pa_operation_unref(ask);  // KnowServer says when it is answered
    return true;
  }

  bool Connecting(const Locked&) const {
    return context_ != nullptr && PA_CONTEXT_IS_GOOD(api_.pa_context_get_state(context_)) &&
           (stream_ == nullptr || PA_STREAM_IS_GOOD(api_.pa_stream_get_state(stream_)));
  }
  bool Alive(const Locked&) const {
    return use_ != Use::GivenUp && context_ != nullptr && api_.pa_context_get_state(context_) == PA_CONTEXT_READY &&
           (stream_ == nullptr || PA_STREAM_IS_GOOD(api_.pa_stream_get_state(stream_)));
  }
  static bool Failed(const std::string& reason, std::string& whyNot) {
    whyNot = "PulseAudio: " + reason;
    return false;
  }

  template <typename Object>
  static void Wake(Object*, void* self) {
    auto& me = *static_cast<PulseStream*>(self);
    me.api_.pa_threaded_mainloop_signal(me.loop_, 0);
  }
  static void WakeWritable(pa_stream* stream, std::size_t, void* self) { Wake(stream, self); }
  static void WakeAtDeadline(pa_mainloop_api*, pa_time_event* timer, const struct timeval*, void* self) {
    Wake(timer, self);
  }
  // On the event thread, kPauseAfter into a rest.
  static void PauseIfResting(pa_mainloop_api* loopApi, pa_time_event* timer, const struct timeval*, void* self) {
    auto& me = *static_cast<PulseStream*>(self);
    loopApi->time_free(timer);
    me.pauseTimer_ = nullptr;
    if (me.use_ != Use::Resting || !me.Alive(Locked::InCallback())) return;
    if (pa_operation* pause = me.api_.pa_stream_cork(me.stream_, 1, nullptr, nullptr)) {
      me.api_.pa_operation_unref(pause);
      me.use_ = Use::Paused;
    }
  }
  static void Answered(pa_stream* stream, int, void* self) { Wake(stream, self); }
  static void KnowServer(pa_context* context, const pa_server_info* server, void* self) {
    auto& me = *static_cast<PulseStream*>(self);
    const bool pipeWire = server != nullptr && server->server_name != nullptr &&
                          std::string_view(server->server_name).find("PipeWire") != std::string_view::npos;
    me.server_ = pipeWire ? Server::PipeWire : Server::PulseAudio;
    Wake(context, self);
  }
  // The answer to the flush under way; one that comes later, to a flush no longer waited for, is
  // left unheard.
  static void Flushed(pa_stream* stream, int success, void* self) {
    auto& me = *static_cast<PulseStream*>(self);
    if (me.sent_ == Sent::Flushing) me.sent_ = success != 0 ? Sent::Nothing : Sent::Samples;
    Wake(stream, self);
  }

  const PulseApi& api_;
  pa_threaded_mainloop* loop_ = nullptr;
  pa_context* context_ = nullptr;
  pa_stream* stream_ = nullptr;
  // Which server it is, known once connected.
  enum class Server { Unknown, PulseAudio, PipeWire /* PipeWire's PulseAudio service */ };
  Server server_ = Server::Unknown;
  // Who has the stream.
  enum class Use {
    Lent,     // a device (or the device being opened)
    Resting,  // the backend, between devices: it plays nothing
    Paused,   // the backend, kPauseAfter into a rest: paused on the server
    GivenUp,  // nobody again: the server left a wait unanswered past its patience, or stopped playing it
  };
  Use use_ = Use::Lent;
  pa_time_event* pauseTimer_ = nullptr;  // while resting, until the stream is paused
  // What has gone to the server since the latest flush.
  enum class Sent {
    Flushing,  // a flush is asked, and its answer has not come
    Nothing,   // the flush succeeded, and no sample has gone since
    Samples,   // samples have gone (or no flush has succeeded), and no silence after them
    Padded,    // silence follows what was sent (see Pad)
  };
  Sent sent_ = Sent::Samples;
  std::optional<std::int64_t> lastRead_;  // the server's read index by the latest account
  std::optional<nanoseconds> readAhead_;  // see ReadAhead
  // The account since which the server has read nothing and what is still to be heard has not
  // fallen: when, what it said was left, and where the server was reading.
  struct Account {
    pa_usec_t at;
    pa_usec_t pendingUs;
    std::int64_t readIndex;
  };
  std::optional<Account> notFalling_;
  // By libpulse's clock, when all that was sent will have been heard, by the first account that
  // had the server read it all.
  std::optional<pa_usec_t> allHeardAt_;
  // By libpulse's clock, when all that was sent will have been heard, by the latest account that
  // had the server still to read some of it.
  std::optional<pa_usec_t> lastHeardAt_;
  std::vector<std::int16_t> held_;  // samples not yet sent (see Write)
};

namespace {

// A stream lent out as a device; closing the device gives it back to its backend.
class PulseDevice : public AudioDevice {
 public:
  PulseDevice(std::unique_ptr<PulseStream> stream, PulseBackend& owner) : stream_(std::move(stream)), owner_(owner) {}
  ~PulseDevice() override { owner_.TakeBack(std::move(stream_)); }
  PulseDevice(const PulseDevice&) = delete;
  PulseDevice& operator=(const PulseDevice&) = delete;

  bool Write(std::span<const std::uint8_t> samples) override { return stream_->Write(samples); }
  bool Flush() override { return stream_->Flush(); }
  bool Push() override { return stream_->Push(); }
  // Asks the server for its account; what the device will play is unchanged.
  std::optional<nanoseconds> Unheard() const override { return stream_->Unheard(); }

 private:
  std::unique_ptr<PulseStream> stream_;
  PulseBackend& owner_;
};

}  // namespace

PulseBackend::PulseBackend() = default;
PulseBackend::~PulseBackend() = default;

std::unique_ptr<AudioDevice> PulseBackend::Open(std::string& whyNot) {
  if (!api_.Load(whyNot)) return nullptr;
  // The stream that rested since the last device closed, if it is still good; else the
  // connection still under way, or a new one.
  std::unique_ptr<PulseStream> stream = std::move(resting_);
  if (stream && !stream->Alive()) stream.reset();
  if (!stream) {
    stream = connecting_ ? std::move(connecting_) : std::make_unique<PulseStream>(api_);
    if (!stream->Connect(whyNot)) {
      if (stream->Connecting()) connecting_ = std::move(stream);
      return nullptr;
    }
  }
  return std::make_unique<PulseDevice>(std::move(stream), *this);
}

void PulseBackend::TakeBack(std::unique_ptr<PulseStream> stream) {
  if (!stream->Alive()) return;  // lost, or its server stalled: closed here, never lent again
  stream->Rest();
  resting_ = std::move(stream);
}

}  // namespace tilemoor
