// The device clocked by the steady clock, behind TILEMOOR_AUDIO=none and file:PATH.

#include "ClockedDevice.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <thread>
#include <vector>

#include "DeviceFormat.h"

namespace tilemoor {
namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::nanoseconds;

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
  bool Push() override { return Advance(); }
  // Samples whose time has come count as heard, whether Advance has played them yet or not.
  std::optional<nanoseconds> Unheard() const override {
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

}  // namespace

std::unique_ptr<AudioBackend> ClockedAudioBackend(std::string path) {
  return std::make_unique<ClockedBackend>(std::move(path));
}

}  // namespace tilemoor
