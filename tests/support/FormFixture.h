#pragma once

// The real game window, offscreen, with its cues recorded, its clock and its shuffles scripted.

#include <gtest/gtest.h>

#include <QPoint>
#include <chrono>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Bitmap.h"
#include "BoardLayout.h"
#include "PuzzleFixture.h"
#include "RecordingCueOutput.h"
#include "Unit1.h"

class QWidget;

namespace tilemoor::testing {

// Hands out the readings it is given, one per Now() (a zero reading once they are used up), and
// calls `onRead` at each reading, so a test can see what the window showed then.
class ScriptedClock final : public GameClock {
 public:
  void Queue(std::chrono::milliseconds reading) { queue_.push_back(GameInstant(reading)); }
  GameInstant Now() override;

  int readings = 0;
  std::function<void()> onRead;

 private:
  std::deque<GameInstant> queue_;
};

// Sends one event of the primary button (press, release or double click) to `target` at `at`.
void SendMouse(QWidget* target, int type, QPoint at);
// The events a double click brings, at one place: press, release, press, double click, release.
void DoubleClick(QWidget* target, QPoint at);

class FormFixture : public ::testing::Test {
 protected:
  // The seed of the shuffles' draws once the scripted ones are used up.
  static constexpr std::uint32_t kShuffleSeed = 20240611;

  void SetUp() override { MakeForm(sound); }
  void TearDown() override { Form1 = nullptr; }

  // (Re)creates the window on `output`, with the program-wide game state as a fresh program has it.
  void MakeForm(CueOutput& output);

  Puzzle& puzzle() { return form->PuzzleState(); }
  TImage& image() { return *form->Image1; }
  const QImage& picture() { return image().Picture()->Image(); }
  TColor PixelAt(int x, int y) { return FromQRgb(picture().pixel(x, y)); }

  // The centre of cell (c, r) on the picture.
  static QPoint CellCentre(int c, int r) { return {SquareLeft(c) + kSquareSide / 2, SquareTop(r) + kSquareSide / 2}; }

  // The platform reports a pointer movement over the picture. (QTest::mouseMove goes through the
  // system cursor, which reports nothing when it is already there from an earlier test.)
  void MovePointer(QPoint at);
  // What a player does: move the pointer there, then press and release the primary button.
  void ClickBoardAt(QPoint at);
  void ClickCell(int c, int r) { ClickBoardAt(CellCentre(c, r)); }

  // Whether any pixel inside the square of cell (c, r) (within its outline) is not black.
  bool HasInk(int c, int r);
  // Whether the square of cell (c, r) holds ink of exactly `color`.
  bool HasInkOf(int c, int r, TColor color);

  std::vector<std::string> CueNames();

  // Puts the running game one move from row order: tile 12 below the blank at (4, 3).
  void SetNearlySolved();
  // Starts a game on a known board, drawn, with no cue recorded yet: row order with 6 and the
  // blank changing places, so that the blank is at (2, 2) and 6 at (4, 4).
  void StartKnownGame();

  RecordingCueOutput sound;
  ScriptedClock clock;
  ClockSeededRandom seeded;
  ScriptedRandom random{{}, &seeded};
  std::unique_ptr<TForm1> form;
};

}  // namespace tilemoor::testing
