#pragma once

#include <chrono>
#include <memory>
#include <thread>

#include "CueOutput.h"
#include "SystemAudio.h"

namespace tilemoor {

// Plays cues on the system's audio device (see SystemAudioBackend) without ever making its
// caller wait on that device.
//
// A thread of its own opens the device, writes the cue's samples to it in place, cuts a cue off
// when the next one comes, and closes the device once the game has been quiet for a while (so an
// idle game keeps no stream running and lets the sound card sleep); the next cue opens it again.
// Play only hands the cue to that thread: it takes microseconds, whatever the device is doing -
// opening, stuck behind a stopped sound server, gone. A cue handed over while the device opens
// starts once it is open. WaitUntilDone waits until the thread has seen the cue heard whole (the
// device and the server behind it hold nothing more of it), but never longer than the cue's
// length plus kWaitCap, so a stuck server cannot hang the game.
//
// When no device can be had the cues are silent, and one line saying why goes to stderr - once
// per run, from the sound thread. A later cue tries again, so sound comes back with the server.
class AudioCueOutput : public CueOutput {
 public:
  // How far past its length a cue played to its end may hold the caller.
  static constexpr std::chrono::milliseconds kWaitCap{300};
  // How long the device stays open after the last cue was heard, in case another follows.
  static constexpr std::chrono::seconds kIdleGrace{2};
  // How long destruction waits for the sound thread to close the device; a thread stuck in the
  // sound library for longer is left behind, to end with the process.
  static constexpr std::chrono::milliseconds kClosePatience{300};

  // `waitCap` stands in for kWaitCap; tests that must tell "heard" from "given up" lengthen it.
  explicit AudioCueOutput(std::unique_ptr<AudioBackend> backend = SystemAudioBackend(),
                          std::chrono::milliseconds waitCap = kWaitCap);
  ~AudioCueOutput() override;
  AudioCueOutput(const AudioCueOutput&) = delete;
  AudioCueOutput& operator=(const AudioCueOutput&) = delete;

  void Play(const Cue& cue) override;
  void WaitUntilDone() override;

  // Until ReleaseDevice, no device is opened: cues handed over meanwhile wait (the latest starts
  // once the device is open). The program holds the device while its window starts, so that
  // loading the sound library and reaching the sound server never slow the first paint.
  void HoldDevice();
  void ReleaseDevice();

  // How the device stands.
  enum class Device {
    Closed,             // none is open
    WaitingForRelease,  // none is open: the device is held, and the sound thread has taken up the
                        // latest cue handed over and waits for ReleaseDevice to open one for it
    Open,
  };
  // How the cue the latest WaitUntilDone waited for had ended when that wait returned.
  enum class CueEnd {
    NoneWaitedFor,  // no cue has been waited for yet
    HeardWhole,     // heard to its end, as the device said
    CutOff,         // a later cue was handed over before it ended
    Silent,         // no device could be had for it, or the device was lost under it
    GivenUp,        // its time ran out: the wait reached the cap; the device said it would not be
                    // heard by the cap; or a device opened, or a write returned, only after its time
  };
  // What the output has done, taken in one go so that its parts agree; for tests, which compare
  // it whole.
  struct Status {
    Device device = Device::Closed;
    CueEnd lastCue = CueEnd::NoneWaitedFor;
    bool operator==(const Status&) const = default;
  };
  Status State() const;

 private:
  struct Shared;  // what the caller and the sound thread share, kept alive by both
  class SoundThread;
  std::shared_ptr<Shared> shared_;
  std::thread thread_;
};

}  // namespace tilemoor
