#pragma once

// How a failing test shows the sound output's status: by name, as in "{Open, HeardWhole}".

#include <ostream>

#include "AudioCueOutput.h"

namespace tilemoor {

inline const char* NameOf(AudioCueOutput::Device device) {
  switch (device) {
    case AudioCueOutput::Device::Closed: return "Closed";
    case AudioCueOutput::Device::WaitingForRelease: return "WaitingForRelease";
    case AudioCueOutput::Device::Open: return "Open";
  }
  return "(not a Device)";
}

inline const char* NameOf(AudioCueOutput::CueEnd end) {
  switch (end) {
    case AudioCueOutput::CueEnd::NoneWaitedFor: return "NoneWaitedFor";
    case AudioCueOutput::CueEnd::HeardWhole: return "HeardWhole";
    case AudioCueOutput::CueEnd::CutOff: return "CutOff";
    case AudioCueOutput::CueEnd::Silent: return "Silent";
    case AudioCueOutput::CueEnd::GivenUp: return "GivenUp";
  }
  return "(not a CueEnd)";
}

// Found by GoogleTest through the types' namespace.
inline void PrintTo(AudioCueOutput::Device device, std::ostream* out) { *out << NameOf(device); }
inline void PrintTo(AudioCueOutput::CueEnd end, std::ostream* out) { *out << NameOf(end); }
inline void PrintTo(const AudioCueOutput::Status& status, std::ostream* out) {
  *out << '{' << NameOf(status.device) << ", " << NameOf(status.lastCue) << '}';
}

}  // namespace tilemoor
