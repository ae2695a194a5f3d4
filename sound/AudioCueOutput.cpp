#include "AudioCueOutput.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstdio>
#include <mutex>
#include <span>
#include <string>

namespace tilemoor {
namespace {

using Clock = std::chrono::steady_clock;

// Samples handed to the device at a time: a new cue cuts the old one off within about this long
// even while the device is full.
constexpr std::size_t kChunkSamples = 160;  // 20 ms
// How closely "heard whole" is judged.
constexpr auto kHeardWithin = std::chrono::milliseconds(1);
// The longest single wait for the device to play out, so that its estimate is checked again.
constexpr auto kPollAtMost = std::chrono::milliseconds(20);
// The most a device's estimate of what is still to be heard is taken for: the device holds a
// quarter of a second, so anything longer is garbage, and a time point that far ahead never
// overflows the clock.
constexpr auto kLongestPending = std::chrono::minutes(1);

Clock::duration LengthOf(std::size_t sampleCount) {
  return std::chrono::duration_cast<Clock::duration>(
      std::chrono::nanoseconds(static_cast<std::int64_t>(sampleCount) * 1'000'000'000 / kCueSampleRate));
}

// The game runs on silently without audio; say so once per run, on one line.
void ReportNoSound(std::string reason) {
  static std::atomic_flag reported = ATOMIC_FLAG_INIT;
  if (reported.test_and_set()) return;
  if (reason.empty()) reason = "unknown reason";
  std::replace(reason.begin(), reason.end(), '\n', ' ');
  std::fprintf(stderr, "tilemoor: no sound (%s)\n", reason.c_str());
}

}  // namespace

struct AudioCueOutput::Shared {
  Shared(std::unique_ptr<AudioBackend> b, Clock::duration cap) : backend(std::move(b)), waitCap(cap) {}

  std::unique_ptr<AudioBackend> backend;  // used by the sound thread only
  const Clock::duration waitCap;

  std::mutex mutex;                           // never held across a device call
  std::condition_variable wake;               // to the sound thread: a new cue, a release, or stop
  std::condition_variable heard;              // to waiters: a cue was heard, cut or skipped; or the thread ended
  std::span<const std::uint8_t> wanted;       // the latest cue handed over, read in place
  std::uint64_t requested = 0;                // how many cues have been handed over
  std::uint64_t finished = 0;                 // the number of the latest cue over, heard whole or not
  CueEnd finishedAs = CueEnd::NoneWaitedFor;  // how that cue ended
  bool stopping = false;
  bool held = false;           // no device may be opened yet
  std::uint64_t heldWith = 0;  // the cue taken up while the thread waits for a release; 0 otherwise
  bool ended = false;
  bool deviceOpen = false;
  CueEnd lastWaited = CueEnd::NoneWaitedFor;  // how the cue the latest wait waited for had ended
};

// The sound thread. It owns the device, and holds the shared mutex except while it waits and
// around every call on the device. Each pass of its loop takes one step, chosen afresh.
class AudioCueOutput::SoundThread {
 public:
  explicit SoundThread(Shared& shared) : shared_(shared), lock_(shared.mutex) {}

  void Run() {
    while (!shared_.stopping) {
      TakeUpTheLatestCue();
      if (shared_.finished == state_.cue) {
        WaitForACue();
      } else if (!state_.device && shared_.held) {
        WaitForRelease();
      } else if (!state_.device) {
        Open();
      } else if (!state_.flushed) {
        CutOff();
      } else if (state_.written < state_.samples.size()) {
        WriteAChunk();
      } else {
        AwaitHeard();
      }
    }
    Close();  // may block on a stuck server: then the owner has left this thread behind
    shared_.ended = true;
    shared_.heard.notify_all();
  }

 private:
  // What the loop carries from one step to the next.
  struct State {
    std::unique_ptr<AudioDevice> device;
    Clock::time_point quietSince = Clock::now();  // when the latest cue ended
    std::uint64_t cue = 0;                        // the number of the cue taken up
    std::span<const std::uint8_t> samples;        // its samples
    std::size_t written = 0;                      // how many of them the device has taken
    bool flushed = false;                         // the device holds nothing from before the cue began
    bool retried = false;                         // the cue has found its device lost once already
    // When the cue's time is over: its length plus the cap after the thread set out to play it
    // (took it up, or began to open a device for it). A cue still unplayed then is dropped.
    Clock::time_point givenUpAt;
    Clock::time_point startedAt;  // when the cue began: when the device was flushed for it
  };

  // A cue handed over since the last step replaces the one playing, which is cut off.
  void TakeUpTheLatestCue() {
    if (shared_.requested == state_.cue) return;
    state_.cue = shared_.requested;
    state_.samples = shared_.wanted;
    state_.written = 0;
    state_.flushed = false;
    state_.retried = false;
    state_.givenUpAt = TimeOverFromNow();
  }

  Clock::time_point TimeOverFromNow() const { return Clock::now() + LengthOf(state_.samples.size()) + shared_.waitCap; }
  bool TimeIsOver() const { return Clock::now() >= state_.givenUpAt; }

  // Nothing to play: waits for a cue, and closes the device once the game has been quiet for
  // kIdleGrace.
  void WaitForACue() {
    if (!state_.device) {
      shared_.wake.wait(lock_);
    } else if (Clock::now() < state_.quietSince + kIdleGrace) {
      shared_.wake.wait_until(lock_, state_.quietSince + kIdleGrace);
    } else {
      Close();
    }
  }

  // The device is held: nothing opens it before ReleaseDevice.
  void WaitForRelease() {
    shared_.heldWith = state_.cue;
    shared_.wake.wait(lock_);
    shared_.heldWith = 0;
  }

  // Opens a device; the next pass plays the latest cue, which may have come meanwhile. Without a
  // device the cue stays silent, and the next one tries again. A cue whose time ran out while the
  // device opened (a server that answered late) is dropped rather than played late.
  void Open() {
    std::string whyNot;
    state_.givenUpAt = TimeOverFromNow();
    Unlocked([&] { state_.device = shared_.backend->Open(whyNot); });
    shared_.deviceOpen = state_.device != nullptr;
    if (state_.device) {
      if (TimeIsOver() && shared_.requested == state_.cue) Finish(CueEnd::GivenUp);
      return;
    }
    Finish(CueEnd::Silent);
    // stderr may be a pipe nobody reads: the line is written with the mutex let go, so that a
    // blocked write holds only this thread, never Play or a waiter.
    Unlocked([&] { ReportNoSound(std::move(whyNot)); });
  }

  void Close() {
    Unlocked([&] { state_.device.reset(); });
    shared_.deviceOpen = false;
  }

  // Drops what the device still holds of the cue before (or of this one, started again); the
  // cue begins now.
  void CutOff() {
    if (!Unlocked([&] { return state_.device->Flush(); })) return DeviceLost();
    state_.flushed = true;
    state_.startedAt = Clock::now();
  }

  void WriteAChunk() {
    const std::span<const std::uint8_t> chunk =
        state_.samples.subspan(state_.written, std::min(kChunkSamples, state_.samples.size() - state_.written));
    if (!Unlocked([&] { return state_.device->Write(chunk); })) return DeviceLost();
    state_.written += chunk.size();
    // A write held up past the cue's time (a server that stalled, then went on): the rest would
    // come late, and what was written too; both are dropped.
    if (TimeIsOver() && shared_.requested == state_.cue) {
      if (!Unlocked([&] { return state_.device->Flush(); })) return DeviceLost();
      Finish(CueEnd::GivenUp);
    }
  }

  // All of the cue is written: it ends once the device says it has been heard, and no earlier
  // than its length after it began; or at the cap, or at its length when the device says it will
  // not be heard by the cap.
  // Until then the thread looks again at most kPollAtMost later, or at once for a new cue.
  void AwaitHeard() {
    if (!Unlocked([&] { return state_.device->Push(); })) return DeviceLost();
    const std::optional<std::chrono::nanoseconds> pending = Unlocked([&] { return state_.device->Unheard(); });
    if (!pending) return DeviceLost();
    const Clock::time_point now = Clock::now();
    const auto unheard = std::clamp<std::chrono::nanoseconds>(*pending, std::chrono::nanoseconds(0), kLongestPending);
    // When the cue's last sample will have been heard, by the device's latest estimate.
    const Clock::time_point estimate = now + std::chrono::duration_cast<Clock::duration>(unheard);
    // No device plays a cue faster than its length, whatever its estimate says.
    const Clock::time_point playedOut = state_.startedAt + LengthOf(state_.samples.size());
    const Clock::time_point heardBy = std::max(estimate, playedOut);
    // A device that will not have played the cue by the cap even by its estimate (HACKING.md,
    // "What the sound servers do") is given up once the cue's length has passed: waiting on to
    // the cap would not let it be heard.
    const bool hopeless = estimate > playedOut + shared_.waitCap && now >= playedOut;
    const bool overdue = now >= playedOut + shared_.waitCap || hopeless;
    const bool heardWhole = now + kHeardWithin >= heardBy;
    if (heardWhole || overdue) {
      Finish(heardWhole && !overdue ? CueEnd::HeardWhole : CueEnd::GivenUp);
    } else if (shared_.requested == state_.cue && !shared_.stopping) {
      shared_.wake.wait_for(lock_, std::min<Clock::duration>(heardBy - now, kPollAtMost));
    }
  }

  // The device is gone - often only the connection to a sound server that has since restarted,
  // found out by the first cue after it. That cue starts again from its beginning on a fresh
  // device; if that one is lost too, or the cue's time is over, the cue stays silent and the next
  // cue tries again.
  void DeviceLost() {
    Close();
    if (state_.retried || TimeIsOver()) return Finish(CueEnd::Silent);
    state_.retried = true;
    state_.written = 0;
    state_.flushed = false;
  }

  // The cue is over, ended `as` it says; whoever waits for it is told, and the quiet begins.
  void Finish(CueEnd as) {
    shared_.finished = state_.cue;
    shared_.finishedAs = as;
    state_.quietSince = Clock::now();
    shared_.heard.notify_all();
  }

  // Runs `call` - a call on the device, which may block for as long as the device likes - with
  // the mutex let go, so that Play and the waiters never wait on the device.
  template <typename Call>
  auto Unlocked(Call call) -> decltype(call()) {
    struct Relock {
      std::unique_lock<std::mutex>& lock;
      ~Relock() { lock.lock(); }
    };
    lock_.unlock();
    const Relock relock{lock_};
    return call();
  }

  Shared& shared_;
  std::unique_lock<std::mutex> lock_;
  State state_;
};

AudioCueOutput::AudioCueOutput(std::unique_ptr<AudioBackend> backend, std::chrono::milliseconds waitCap)
    : shared_(std::make_shared<Shared>(std::move(backend), waitCap)) {
  // The thread keeps the shared state alive on its own, should it outlive this object.
  thread_ = std::thread([shared = shared_] { SoundThread(*shared).Run(); });
}

AudioCueOutput::~AudioCueOutput() {
  std::unique_lock lock(shared_->mutex);
  shared_->stopping = true;
  shared_->wake.notify_all();
  if (shared_->heard.wait_for(lock, kClosePatience, [this] { return shared_->ended; })) {
    lock.unlock();
    thread_.join();
  } else {
    // Stuck inside the sound library (a stopped server): joining could wait for ever, and the
    // window is already gone. The thread ends with the process.
    thread_.detach();
  }
}

void AudioCueOutput::Play(const Cue& cue) {
  {
    std::lock_guard lock(shared_->mutex);
    shared_->wanted = cue.samples;
    ++shared_->requested;
  }
  shared_->wake.notify_one();
}

void AudioCueOutput::WaitUntilDone() {
  std::unique_lock lock(shared_->mutex);
  const std::uint64_t cue = shared_->requested;
  const Clock::time_point latest = Clock::now() + LengthOf(shared_->wanted.size()) + shared_->waitCap;
  shared_->heard.wait_until(lock, latest, [&] { return shared_->finished >= cue || shared_->ended; });
  // The sound thread says how a cue it finished ended. One it never finished was either cut off
  // by a later cue, or still unheard when the wait reached the cap.
  if (cue == 0) {
    shared_->lastWaited = CueEnd::NoneWaitedFor;
  } else if (shared_->finished == cue) {
    shared_->lastWaited = shared_->finishedAs;
  } else {
    shared_->lastWaited = shared_->requested > cue ? CueEnd::CutOff : CueEnd::GivenUp;
  }
}

void AudioCueOutput::HoldDevice() {
  std::lock_guard lock(shared_->mutex);
  shared_->held = true;
}

void AudioCueOutput::ReleaseDevice() {
  {
    std::lock_guard lock(shared_->mutex);
    shared_->held = false;
  }
  shared_->wake.notify_one();
}

AudioCueOutput::Status AudioCueOutput::State() const {
  std::lock_guard lock(shared_->mutex);
  Device device = Device::Closed;
  if (shared_->deviceOpen) {
    device = Device::Open;
  } else if (shared_->held && shared_->heldWith != 0 && shared_->heldWith == shared_->requested) {
    device = Device::WaitingForRelease;
  }
  return Status{device, shared_->lastWaited};
}

}  // namespace tilemoor
