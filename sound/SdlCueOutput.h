#pragma once

#include <cstdint>
#include <memory>

#include "CueOutput.h"

namespace tilemoor {

// Plays cues through SDL2's audio subsystem (and nothing else of SDL): one output device for
// 8000 Hz unsigned 8-bit mono - SDL converts to whatever the device wants - fed by a callback that
// reads the cue's bytes in place. Create one for the program's whole run; it stops the sound and
// closes the device when destroyed, also in the middle of a cue.
//
// The device is open only while there is something to hear: a little while after the last cue has
// ended it is closed, so an idle game keeps no audio thread busy and lets the sound card sleep;
// the next cue opens it again. Should the device have gone meanwhile, that cue is silent.
//
// When audio cannot start (no device, no driver, a failing sound server) the output is silent:
// Play and WaitUntilDone return at once, and one line saying so goes to stderr - once per run,
// however many outputs fail. SDL installs no signal handlers, so Ctrl+C and SIGTERM still end
// the program.
class SdlCueOutput : public CueOutput {
 public:
  SdlCueOutput();
  ~SdlCueOutput() override;
  SdlCueOutput(const SdlCueOutput&) = delete;
  SdlCueOutput& operator=(const SdlCueOutput&) = delete;

  void Play(const Cue& cue) override;
  // Returns once the cue's length has passed since its Play and the device has taken its last
  // byte - or, should the device fall behind, at most 30 ms after the cue's length.
  void WaitUntilDone() override;

  // False when audio could not start and everything stays silent.
  bool IsOpen() const { return available_; }
  // Whether the device is open right now (it closes while the game is idle).
  bool DeviceOpen() const;

 private:
  struct Playback;  // what the audio callback reads, shared with it under a mutex
  struct Device;    // the device's handle and the idle closer, under a mutex of their own
  std::unique_ptr<Playback> playback_;
  std::unique_ptr<Device> device_;
  bool available_ = false;
};

}  // namespace tilemoor
