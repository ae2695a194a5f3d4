// Tilemoor: the fifteen sliding-tile puzzle.
#include <optional>

#include "Application.h"
#include "AudioCueOutput.h"
#include "GameClock.h"
#include "RandomSource.h"
#include "StandardStreams.h"
#include "Unit1.h"
#include "Version.h"

int main(int argc, char** argv) {
  using namespace tilemoor;
  OpenStandardStreams();

  // The cue output outlives the window; it is opened once a display is known to be there, so
  // that a run without one says only that.
  std::optional<AudioCueOutput> sound;
  SystemGameClock clock;
  ClockSeededRandom random;

  TApplication Application;
  Application.Initialize(argc, argv, QStringLiteral("Tilemoor"), QLatin1String(kVersionText));
  Application.SetIcon({QStringLiteral(":/icons/tilemoor-16.png"), QStringLiteral(":/icons/tilemoor-32.png")});
  sound.emplace();  // silent, with one line on stderr, where there is no audio
  // The opening cue is handed over as the window is made; the device opens once the window has
  // been painted, or a second after it was shown if it has not (on a workspace not looked at).
  sound->HoldDevice();
  Application.OnFirstPaint = [&sound] { sound->ReleaseDevice(); };
  Application.CreateForm(Form1, *sound, clock, random);
  return Application.Run();
}
