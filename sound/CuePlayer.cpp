/*
 * Resolves a name to a cue before touching the output, then optionally waits.
 */
#include "CuePlayer.h"

namespace tilemoor {

CuePlayer::CuePlayer(CueOutput& output) : CuePlayer(output, BuiltInCueImages()) {}

CuePlayer::CuePlayer(CueOutput& output, std::span<const CueImage> images) : output_(output), images_(images) {}

void CuePlayer::PlaySoundResource(const char* name, int mode) {
  // Must precede FindCue: making its string_view from null is undefined.
  if (name == nullptr) return;
  const std::optional<Cue> cue = FindCue(images_, name);
  if (!cue) return;
  output_.Play(*cue);
  if (mode == SND_SYNC) output_.WaitUntilDone();
}

}  // namespace tilemoor
