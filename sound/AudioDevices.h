#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>

namespace tilemoor {

// One open audio device taking 8000 Hz unsigned 8-bit mono. Every call may block for as long as
// the device or the sound server behind it likes (a stopped server: for ever), so only the sound
// output's own thread ever makes them. Destroying it closes the device.
class AudioDevice {
 public:
  virtual ~AudioDevice() = default;
  // Hands `samples` to the device, returning once it has taken them all; false when the device
  // has been lost.
  virtual bool Write(std::span<const std::uint8_t> samples) = 0;
  // Drops everything written and not yet heard; false when the device has been lost.
  virtual bool Flush() = 0;
  // How long until the last sample written so far has been heard; none when the device has been
  // lost. Starts the device if it holds samples it has not begun to play.
  virtual std::optional<std::chrono::nanoseconds> Pending() = 0;
};

// Opens audio devices, again and again: after an idle while, or after the device was lost. The
// PulseAudio backend keeps its stream connected between devices, resting on the server, and a
// new device takes it up again (see PulseBackend in PulseDevice.h).
class AudioBackend {
 public:
  virtual ~AudioBackend() = default;
  // A device, or null with the reason in `whyNot` (one line of text).
  virtual std::unique_ptr<AudioDevice> Open(std::string& whyNot) = 0;
};

// The backend the environment asks for, from TILEMOOR_AUDIO:
//   unset or empty - the PulseAudio server (or PipeWire's), else ALSA's default device;
//   "pulse", "alsa" - only that one;
//   "none"          - a device that plays into nothing, in real time;
//   "file:PATH"     - the same, writing every sample the listener would hear, when it would be
//                     heard, to PATH (truncated when the first device opens): cut-off cues end
//                     where they were cut, flushed samples never arrive.
// No audio library is loaded here; the PulseAudio and ALSA devices load theirs (dlopen) when the
// first one opens.
std::unique_ptr<AudioBackend> SystemAudioBackend();

}  // namespace tilemoor
