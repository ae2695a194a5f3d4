/*
 * Runs the game from the window's events. The start button and a click on the picture change the
 * puzzle, then execute the redraw action, which also detects a win, times it and has the news
 * spoken. The handlers share the pointer position, the running flag and the two clock readings as
 * globals, and the narrator reads that flag through a reference.
 */
#include "Unit1.h"

#include <optional>
#include <string>

#include "BoardLayout.h"
#include "Version.h"

namespace tilemoor {

TForm1* Form1 = nullptr;
std::int32_t MouseX = 0;
std::int32_t MouseY = 0;
bool GameRunning = false;
GameInstant StartTime;
GameInstant EndTime;

namespace {

// The window's layout: geometry in pixels at 96 dpi.
constexpr int kButtonWidth = 76;
constexpr int kButtonHeight = 25;
// The panel starts at x = 76 and is 320 - 76 + 1 = 245 pixels wide, so its last column shares x =
// 320 with this button.
constexpr int kEndLeft = 320;
constexpr const char* kFormFace = "ＭＳ Ｐゴシック";
constexpr int kFormFontHeight = -12;

}  // namespace

TForm1::TForm1(CueOutput& sound, GameClock& clock, RandomSource& random)
    : TForm(QStringLiteral("Tilemoor")),
      Action1(ActionList1.Add(QStringLiteral("Action1"))),
      Image1(new TImage(this, 0, 0, kBoardPictureSide, kBoardPictureSide)),
      Action2(ActionList1.Add(QStringLiteral("Action2"))),
      Action3(ActionList1.Add(QStringLiteral("Action3"))),
      Button1(new TButton(this, QStringLiteral("Start"), 0, kVisibleBoardSide, kButtonWidth, kButtonHeight)),
      Button2(new TButton(this, QStringLiteral("End"), kEndLeft, kVisibleBoardSide, kButtonWidth, kButtonHeight)),
      Panel1(new TPanel(this, QStringLiteral("Tilemoor Ver %1").arg(QLatin1String(kVersionText)), kButtonWidth,
                        kVisibleBoardSide, kEndLeft - kButtonWidth + 1, kButtonHeight)),
      Action4(ActionList1.Add(QStringLiteral("Action4"))),
      sound_(sound),
      clock_(clock),
      random_(random),
      puzzle_(random_, [this] { DisableBoardInput(); }),
      board_(puzzle_, [this]() -> TCanvas& { return Image1->Canvas(); }),
      celebration_(sound_, [this] { return ClientWidth(); }),
      narrator_(puzzle_.Board, GameRunning, Image1, this) {
  SetFont(QString::fromUtf8(kFormFace), kFormFontHeight);
  SetTabOrder({Button1, Image1, Button2});  // the board takes the focus only for assistive technology

  OnCreate = [this] { FormCreate(); };
  Image1->OnMouseMove = [this](int x, int y) { Image1MouseMove(x, y); };
  Image1->OnClick = [this] { Image1Click(); };
  Button1->OnClick = [this] { Button1Click(); };
  Button2->OnClick = [this] { Button2Click(); };
  Action1.OnExecute = [this] { Action1Execute(); };
  Action3.OnExecute = [this] { Action3Execute(); };
  Action4.OnExecute = [this] { Action4Execute(); };

  narrator_.Describe();
}

void TForm1::FormCreate() {
  SetClientWidth(kVisibleBoardSide);
  SetClientHeight(Button1->height() + kVisibleBoardSide);
  random_.SeedFromClock();
  puzzle_.ResetBoard();
  Action1.Execute();  // the goals are not loaded yet: the opening board shows in colour
  GameRunning = false;
  PlaySoundResource("winwave", SND_ASYNC);
  Action4.Execute();
}

// The click event carries no coordinates, so the last move is kept for it.
void TForm1::Image1MouseMove(int X, int Y) {
  MouseX = X;
  MouseY = Y;
}

void TForm1::Image1Click() {
  if (puzzle_.IsSolved()) return;
  // Integer division numbers the cells from 1: an X from 0 to kCellPitch - 1 gives column 1, and
  // kCellPitch itself gives column 2.
  const std::int32_t col = MouseX / kCellPitch + 1;
  const std::int32_t row = MouseY / kCellPitch + 1;
  if (!IsOnBoard(col, row)) return;
  if (!puzzle_.CanSlide(col, row)) return;
  // The news is composed before the slide, while the tiles it names are still in their old places.
  narrator_.SlideComing(col, row);
  puzzle_.SlideTiles(col, row, puzzle_.BlankCol(), puzzle_.BlankRow());
  Action1.Execute();
  PlaySoundResource("Blackwave", SND_ASYNC);
}

void TForm1::Action3Execute() { puzzle_.Shuffle(); }

void TForm1::Action1Execute() {
  const bool blankMarked = RedrawBoard();
  std::optional<std::string> completedIn;  // the time the celebration shows, once a game is won
  if (blankMarked && GameRunning) {
    // Read before the celebration, which returns only once its closing cue has ended, so the cue
    // does not lengthen the game.
    EndTime = clock_.Now();
    completedIn = FormatElapsed(ElapsedBetween(StartTime, EndTime));
    celebration_.Celebrate(Image1->Canvas(), kVisibleBoardSide, *completedIn);
    // Cleared before the narrator is told, since its status would otherwise still be "Playing". It
    // also keeps later redraws of the solved board from celebrating again.
    GameRunning = false;
  }
  narrator_.Redrawn(blankMarked, completedIn);
}

void TForm1::Button1Click() {
  PlaySoundResource("m2wave", SND_ASYNC);
  puzzle_.ResetBoard();
  GameRunning = true;
  puzzle_.IsSolved();  // puts the blank's cell on the reset board's blank
  Action3.Execute();
  Image1->SetEnabled(true);  // a shuffle slide through a goal has disabled it
  narrator_.Shuffled();
  Action1.Execute();
  // Taken last, so that shuffling and drawing do not count towards the player's time.
  StartTime = clock_.Now();
}

void TForm1::Button2Click() {
  // Played synchronously, so the cue reaches its end before the window closes.
  PlaySoundResource("m0wave", SND_SYNC);
  Close();
}

void TForm1::Action4Execute() { puzzle_.LoadGoalPatterns(); }

}  // namespace tilemoor
