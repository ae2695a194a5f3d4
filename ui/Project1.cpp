// Tilemoor: the fifteen sliding-tile puzzle.
#include "Application.h"
#include "GameClock.h"
#include "SdlCueOutput.h"
#include "Unit1.h"
#include "Version.h"

int main(int argc, char** argv) {
  using namespace tilemoor;

  SdlCueOutput sound;  // silent, with one line on stderr, where there is no audio
  SystemGameClock clock;

  TApplication Application;
  Application.Initialize(argc, argv, QStringLiteral("Tilemoor"), QLatin1String(kVersionText));
  Application.SetIcon({QStringLiteral(":/icons/tilemoor-16.png"), QStringLiteral(":/icons/tilemoor-32.png")});
  Application.CreateForm(Form1, sound, clock);
  return Application.Run();
}
