#pragma once

#include <span>

#include "BuiltInCues.h"
#include "CueOutput.h"

namespace tilemoor {

// The modes of PlaySoundResource.
inline constexpr int SND_SYNC = 0;   // play the cue to its end, then return
inline constexpr int SND_ASYNC = 1;  // start the cue and return at once

// Plays cues by name on one output. Every call comes from the user-interface thread.
class CuePlayer {
 public:
  // Plays the built-in cues.
  explicit CuePlayer(CueOutput& output);
  // Plays the cues in `images` instead (they must outlive the player); for tests.
  CuePlayer(CueOutput& output, std::span<const CueImage> images);

  // Plays the cue called `name` (any letter case). Any cue still sounding is cut off. With
  // SND_SYNC the call returns when the cue has ended; any other mode returns at once. A name
  // with no usable cue behind it (or no name) does nothing at all.
  void PlaySoundResource(const char* name, int mode);

 private:
  CueOutput& output_;
  std::span<const CueImage> images_;
};

}  // namespace tilemoor
