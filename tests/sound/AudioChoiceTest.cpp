// What each value of TILEMOOR_AUDIO asks for: the outputs tried in order, the file the clocked
// output writes, and the next step said when none opens (or the refusal of a value that names
// no output), word for word as the player reads it.

#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "SystemAudio.h"

namespace tilemoor {

// Found by GoogleTest through the type's namespace.
inline void PrintTo(const AudioChoice& choice, std::ostream* out) {
  *out << '{';
  for (const AudioChoice::Output output : choice.outputs) {
    *out << (output == AudioChoice::Output::Pulse  ? "Pulse "
             : output == AudioChoice::Output::Alsa ? "Alsa "
                                                   : "Clocked ");
  }
  *out << "path \"" << choice.clockedPath << "\", next step \"" << choice.nextStep << "\"}";
}

namespace {

using enum AudioChoice::Output;

std::string Refusal(const std::string& value) {
  return "TILEMOOR_AUDIO=" + value + " names no audio output; set it to pulse, alsa, none or file:PATH, or unset it";
}

TEST(AudioChoice, EachValueAsksForItsOutputs) {
  const std::string both = "start PulseAudio or PipeWire, or set TILEMOOR_AUDIO=none to play silently";
  struct Row {
    const char* value;  // null: unset
    AudioChoice choice;
  };
  const Row rows[] = {
      {nullptr, {{Pulse, Alsa}, "", both}},
      {"", {{Pulse, Alsa}, "", both}},
      {"pulse", {{Pulse}, "", "start PulseAudio or PipeWire, or unset TILEMOOR_AUDIO to try ALSA too"}},
      {"alsa", {{Alsa}, "", "unset TILEMOOR_AUDIO to try PulseAudio first"}},
      {"none", {{Clocked}, "", ""}},
      {"file:/tmp/cues.raw", {{Clocked}, "/tmp/cues.raw", ""}},
      {"file:", {{Clocked}, "", ""}},  // no path: into nothing, as "none"
      {"file:relative/a:b", {{Clocked}, "relative/a:b", ""}},
      {"file:none", {{Clocked}, "none", ""}},
      {"bogus", {{}, "", Refusal("bogus")}},
      {"Pulse", {{}, "", Refusal("Pulse")}},
      {"pulse ", {{}, "", Refusal("pulse ")}},
      {"pulse,alsa", {{}, "", Refusal("pulse,alsa")}},
      {"file", {{}, "", Refusal("file")}},
      {"FILE:/tmp/cues.raw", {{}, "", Refusal("FILE:/tmp/cues.raw")}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.value != nullptr ? "\"" + std::string(row.value) + "\"" : "unset");
    EXPECT_EQ(ParseAudioChoice(row.value), row.choice);
  }
}

}  // namespace
}  // namespace tilemoor
