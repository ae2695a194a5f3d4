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
  // Sets what was written on its way to be heard: sends what the device still holds back, as far
  // as there is room, and starts the device if it holds samples it has not begun to play; false
  // when the device has been lost. Room comes as the device plays, so a caller waiting for the
  // last sample to be heard pushes again before each time it asks Unheard.
  virtual bool Push() = 0;
  // How long until the last sample written so far has been heard; none when the device has been
  // lost. It only asks: no sample is sent, and a device not yet started stays so.
  virtual std::optional<std::chrono::nanoseconds> Unheard() const = 0;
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

}  // namespace tilemoor
