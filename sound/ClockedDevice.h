#pragma once

#include <memory>
#include <string>

#include "AudioDevice.h"

namespace tilemoor {

// Devices that play at 8000 samples a second by the steady clock into nothing (`path` empty) or
// into the file at `path`, truncated when the first device opens: a sample reaches the file when
// it would be heard.
std::unique_ptr<AudioBackend> ClockedAudioBackend(std::string path);

}  // namespace tilemoor
