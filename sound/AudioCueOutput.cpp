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

  std::mutex mutex;  // never held across a device call
  std::condition_variable wake;   // to the sound thread: a new cue, or stop
  std::condition_variable heard;  // to waiters: a cue was heard, cut or skipped; or the thread ended
  std::span<const std::uint8_t> wanted;  // the latest cue handed over, read in place
  std::uint64_t requested = 0;           // how many cues have been handed over
  std::uint64_t finished = 0;            // the number of the latest cue heard whole, or given up
  bool stopping = false;
  bool held = false;  // no device may be opened yet
  std::uint64_t heldWith = 0;  // the latest cue taken up when the thread last waited for a release
  bool ended = false;
  std::atomic<bool> deviceOpen{false};
  std::atomic<bool> lastHeardWhole{false};

  // The sound thread's loop: it owns the device, and lets go of the mutex around every call on it.
  void Run() {
    std::unique_ptr<AudioDevice> device;
    std::uint64_t current = 0;  // the cue being played
    std::span<const std::uint8_t> samples;
    std::size_t written = 0;
    bool cutOff = true;  // the device may still hold an older cue
    bool reopened = false;  // this cue has already found its device lost once
    Clock::time_point startedAt;
    // When the cue's last sample will have been heard, by the earliest of the device's estimates.
    // A server that has played everything may go on reporting its own small latency, unchanged
    // while time passes, so a later estimate that comes out later does not move this on.
    Clock::time_point heardBy;
    Clock::time_point quietSince = Clock::now();
    std::string whyNot;

    std::unique_lock lock(mutex);
    const auto closeDevice = [&] {
      lock.unlock();
      device.reset();
      deviceOpen = false;
      lock.lock();
    };
    const auto giveUp = [&](bool heardWhole = false) {
      lastHeardWhole = heardWhole;
      finished = current;
      quietSince = Clock::now();
      heard.notify_all();
    };
    while (!stopping) {
      if (requested != current) {
        current = requested;
        samples = wanted;
        written = 0;
        cutOff = true;
        reopened = false;
      }
      if (finished == current) {  // nothing to play: wait, closing the device once quiet for long enough
        if (device && Clock::now() >= quietSince + kIdleGrace) {
          closeDevice();
        } else if (device) {
          wake.wait_until(lock, quietSince + kIdleGrace);
        } else {
          wake.wait(lock);
        }
        continue;
      }
      if (!device && held) {
        heldWith = current;
        wake.wait(lock);
        continue;
      }

      lock.unlock();
      if (!device) {
        device = backend->Open(whyNot);
        deviceOpen = device != nullptr;
        lock.lock();
        if (!device) {
          ReportNoSound(whyNot);  // this thread's own; a slow stderr holds no handler
          giveUp();
        }
        continue;  // a newer cue may have come while the device opened
      }
      bool ok = true;
      std::optional<std::chrono::nanoseconds> pending;
      if (cutOff) {
        ok = device->Flush();
        cutOff = false;
        startedAt = Clock::now();
        heardBy = Clock::time_point::max();
      } else if (written < samples.size()) {
        const std::size_t count = std::min(kChunkSamples, samples.size() - written);
        ok = device->Write(samples.subspan(written, count));
        written += count;
      } else {
        pending = device->Pending();
        ok = pending.has_value();
      }
      lock.lock();
      if (!ok) {
        // The device is gone - often only the connection to a sound server that has since
        // restarted, found out by the first cue after it. That cue starts again from its
        // beginning on a fresh device; if that one is lost too, the cue stays silent and the
        // next cue tries again.
        closeDevice();
        if (reopened) {
          giveUp();
        } else {
          reopened = true;
          written = 0;
          cutOff = true;
        }
        continue;
      }
      if (!pending) continue;
      const Clock::time_point now = Clock::now();
      heardBy = std::min(heardBy, now + std::chrono::duration_cast<Clock::duration>(*pending));
      const bool overdue = now >= startedAt + LengthOf(samples.size()) + waitCap;
      const bool heardWhole = now + kHeardWithin >= heardBy;
      if (heardWhole || overdue) {
        giveUp(heardWhole && !overdue);
      } else if (requested == current && !stopping) {
        wake.wait_for(lock, std::min<Clock::duration>(heardBy - now, kPollAtMost));
      }
    }
    lock.unlock();
    device.reset();  // may block on a stuck server: then the owner has left this thread behind
    lock.lock();
    ended = true;
    heard.notify_all();
  }
};

AudioCueOutput::AudioCueOutput(std::unique_ptr<AudioBackend> backend, std::chrono::milliseconds waitCap)
    : shared_(std::make_shared<Shared>(std::move(backend), waitCap)) {
  // The thread keeps the shared state alive on its own, should it outlive this object.
  thread_ = std::thread([shared = shared_] { shared->Run(); });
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

bool AudioCueOutput::DeviceOpen() const { return shared_->deviceOpen; }

bool AudioCueOutput::LastCueHeardWhole() const { return shared_->lastHeardWhole; }

bool AudioCueOutput::WaitingForRelease() const {
  std::lock_guard lock(shared_->mutex);
  return shared_->held && shared_->heldWith == shared_->requested;
}

}  // namespace tilemoor
