#pragma once

// Fake audio backends and devices for tests of the sound output: they show the device's side (a
// device that never answers, one slow to open, one that plays out late, one lost), log what they
// were asked to do, and let a test hold them at a gate.

#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string>

#include "AudioDevice.h"
#include "BuiltInCues.h"

namespace tilemoor::testing {

using namespace std::chrono_literals;

// How long a test waits for something it expects to happen before it calls it a hang: far longer
// than any busy machine needs, so that only a real hang gets there.
inline constexpr std::chrono::milliseconds kHang{20s};

// A gate the fakes wait at until the test opens it, and which tells the test that a fake has
// come to it; shared, since a stuck sound thread may outlive the output that started it.
struct Gate {
  std::mutex mutex;
  std::condition_variable changed;
  bool reached = false;
  bool open = false;
  void Wait() {
    std::unique_lock lock(mutex);
    reached = true;
    changed.notify_all();
    changed.wait(lock, [this] { return open; });
  }
  void Open() {
    {
      std::lock_guard lock(mutex);
      open = true;
    }
    changed.notify_all();
  }
  // Waits until a fake has come to the gate; false when none has after kHang.
  bool Reached() {
    std::unique_lock lock(mutex);
    return changed.wait_for(lock, kHang, [this] { return reached; });
  }
};

// What the fake devices were asked to do, in order and separated by ", ": "open", "flush", or a
// cue's name for the first chunk of samples written from it; and "let go" once the output has let
// go of the backend (its sound thread has ended).
struct DeviceLog {
  std::mutex mutex;
  std::condition_variable added;
  std::string events;
  void Add(const char* event) {
    {
      std::lock_guard lock(mutex);
      if (!events.empty()) events += ", ";
      events += event;
    }
    added.notify_all();
  }
  std::string Events() {
    std::lock_guard lock(mutex);
    return events;
  }
  // Waits until `event` has happened; false when it has not after kHang.
  bool Happened(const char* event) {
    std::unique_lock lock(mutex);
    return added.wait_for(lock, kHang, [&] { return events.find(event) != std::string::npos; });
  }
};

// Takes every write at once and claims to play it out `lateBy` after real time would, never
// saying less than `lingering` is still to come; from the second time it is asked after a flush
// it says `slip` more, as a server that started late says once it knows; a write of `blockOn`
// (when set) waits at `gate`, as a write to a stopped server does.
class FakeDevice : public AudioDevice {
 public:
  using Clock = std::chrono::steady_clock;

  FakeDevice(std::shared_ptr<DeviceLog> log, std::shared_ptr<Gate> gate, const std::uint8_t* blockOn,
             Clock::duration lateBy, Clock::duration lingering, Clock::duration slip)
      : log_(std::move(log)),
        gate_(std::move(gate)),
        blockOn_(blockOn),
        lateBy_(lateBy),
        lingering_(lingering),
        slip_(slip) {}
  bool Write(std::span<const std::uint8_t> samples) override {
    for (const char* name : {"BLACKWAVE", "M2WAVE", "M0WAVE", "WHITEWAVE", "WINWAVE"}) {
      if (samples.data() == FindBuiltInCue(name)->samples.data()) log_->Add(name);
    }
    if (blockOn_ != nullptr && samples.data() == blockOn_) gate_->Wait();
    const Clock::time_point now = Clock::now();
    if (heardAt_ < now) heardAt_ = now + lateBy_;
    heardAt_ += std::chrono::nanoseconds(static_cast<std::int64_t>(samples.size()) * 125'000);
    return true;
  }
  bool Flush() override {
    log_->Add("flush");
    heardAt_ = {};
    asked_ = 0;
    return true;
  }
  bool Push() override { return true; }
  std::optional<std::chrono::nanoseconds> Unheard() const override {
    if (++asked_ == 2) heardAt_ += slip_;
    return std::max<Clock::duration>(heardAt_ - Clock::now(), lingering_);
  }

 private:
  std::shared_ptr<DeviceLog> log_;
  std::shared_ptr<Gate> gate_;
  const std::uint8_t* blockOn_;
  Clock::duration lateBy_;
  Clock::duration lingering_;
  Clock::duration slip_;
  // What it says is still to be heard changes as it is asked, as a server's account does.
  mutable Clock::time_point heardAt_{};
  mutable int asked_ = 0;  // how often Unheard was called since the last flush
};

// A device whose sound server has gone away: every call fails.
class LostDevice : public AudioDevice {
 public:
  explicit LostDevice(std::shared_ptr<DeviceLog> log) : log_(std::move(log)) {}
  bool Write(std::span<const std::uint8_t>) override { return Lost(); }
  bool Flush() override { return Lost(); }
  bool Push() override { return Lost(); }
  std::optional<std::chrono::nanoseconds> Unheard() const override {
    Lost();
    return std::nullopt;
  }

 private:
  bool Lost() const {
    log_->Add("lost");
    return false;
  }
  std::shared_ptr<DeviceLog> log_;
};

struct FakeBackend : AudioBackend {
  using Clock = std::chrono::steady_clock;

  std::shared_ptr<DeviceLog> log = std::make_shared<DeviceLog>();
  int lostDevices = 0;  // how many of the next devices opened are already lost
  std::shared_ptr<Gate> gate = std::make_shared<Gate>();
  bool slowToOpen = false;                // Open waits at the gate
  const std::uint8_t* blockOn = nullptr;  // a write of these samples waits at the gate
  Clock::duration lateBy{};
  Clock::duration lingering{};
  Clock::duration slip{};

  ~FakeBackend() override { log->Add("let go"); }

  std::unique_ptr<AudioDevice> Open(std::string&) override {
    log->Add("open");
    if (slowToOpen) gate->Wait();
    if (lostDevices > 0) {
      --lostDevices;
      return std::make_unique<LostDevice>(log);
    }
    return std::make_unique<FakeDevice>(log, gate, blockOn, lateBy, lingering, slip);
  }
};

// A backend whose devices `open` makes; for a device of another kind over stand-ins.
class BackendOf : public AudioBackend {
 public:
  explicit BackendOf(std::function<std::unique_ptr<AudioDevice>()> open) : open_(std::move(open)) {}
  std::unique_ptr<AudioDevice> Open(std::string&) override { return open_(); }

 private:
  std::function<std::unique_ptr<AudioDevice>()> open_;
};

}  // namespace tilemoor::testing
