#pragma once

#include <memory>
#include <string>
#include <vector>

#include "AudioDevice.h"

namespace tilemoor {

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

// What a value of TILEMOOR_AUDIO asks for: the outputs to try, in order, and what to say after
// their reasons when none of them opens (alone, when the value names no output).
struct AudioChoice {
  enum class Output { Pulse, Alsa, Clocked };
  std::vector<Output> outputs;
  std::string clockedPath;  // where the clocked output writes; empty: into nothing
  std::string nextStep;
  bool operator==(const AudioChoice&) const = default;
};
// `value` is TILEMOOR_AUDIO's, null when it is unset.
AudioChoice ParseAudioChoice(const char* value);

}  // namespace tilemoor
