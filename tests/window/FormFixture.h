#pragma once

// The real game window, offscreen, with its cues recorded and its clock scripted.

#include <gtest/gtest.h>

#include <QApplication>
#include <QMouseEvent>
#include <QTest>
#include <deque>
#include <memory>

#include "Bitmap.h"
#include "BoardLayout.h"
#include "RecordingCueOutput.h"
#include "Unit1.h"

namespace tilemoor::testing {

// Hands out the readings it is given, one per Now(), and notes what the board picture showed
// at each reading.
class ScriptedClock final : public GameClock {
 public:
  // Each reading is `seconds` after the first, on both clocks, starting at `timeOfDay`.
  void Queue(double timeOfDay, std::chrono::milliseconds steady) {
    queue_.push_back({timeOfDay, std::chrono::steady_clock::time_point(steady)});
  }
  GameInstant Now() override {
    ++readings;
    if (onRead) onRead();
    if (queue_.empty()) return {};
    GameInstant next = queue_.front();
    queue_.pop_front();
    return next;
  }

  int readings = 0;
  std::function<void()> onRead;

 private:
  std::deque<GameInstant> queue_;
};

class FormFixture : public ::testing::Test {
 protected:
  void SetUp() override { MakeForm(sound); }

  // (Re)creates the window on `output`, with the program-wide game state as a fresh program has it.
  void MakeForm(CueOutput& output) {
    form.reset();
    Form1 = nullptr;
    MouseX = MouseY = 0;
    GameRunning = false;
    StartTime = EndTime = GameInstant{};

    form = std::make_unique<TForm1>(output, clock);
    Form1 = form.get();
    form->DoCreate();
    form->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
  }

  void TearDown() override { Form1 = nullptr; }

  Puzzle& puzzle() { return form->PuzzleState(); }
  TImage& image() { return *form->Image1; }
  const QImage& picture() { return image().Picture()->Image(); }
  TColor PixelAt(int x, int y) { return FromQRgb(picture().pixel(x, y)); }

  // The centre of cell (c, r) on the picture.
  static QPoint CellCentre(int c, int r) { return {SquareLeft(c) + kSquareSide / 2, SquareTop(r) + kSquareSide / 2}; }

  // The platform reports a pointer movement over the picture. (QTest::mouseMove goes through the
  // system cursor, which reports nothing when it is already there from an earlier test.)
  void MovePointer(QPoint at) {
    QMouseEvent move(QEvent::MouseMove, at, image().mapToGlobal(at), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(&image(), &move);
  }

  // What a player does: move the pointer there, then press and release the primary button.
  void ClickBoardAt(QPoint at) {
    MovePointer(at);
    QTest::mouseClick(&image(), Qt::LeftButton, Qt::NoModifier, at);
  }
  void ClickCell(int c, int r) { ClickBoardAt(CellCentre(c, r)); }

  // Whether any pixel inside the square of cell (c, r) (within its outline) is not black.
  bool HasInk(int c, int r) {
    for (int y = SquareTop(r) + 1; y < SquareTop(r) + kSquareSide - 1; ++y)
      for (int x = SquareLeft(c) + 1; x < SquareLeft(c) + kSquareSide - 1; ++x)
        if (PixelAt(x, y) != clBlack) return true;
    return false;
  }
  // Whether the square of cell (c, r) holds ink of exactly `color`.
  bool HasInkOf(int c, int r, TColor color) {
    for (int y = SquareTop(r) + 1; y < SquareTop(r) + kSquareSide - 1; ++y)
      for (int x = SquareLeft(c) + 1; x < SquareLeft(c) + kSquareSide - 1; ++x)
        if (PixelAt(x, y) == color) return true;
    return false;
  }

  std::vector<std::string> CueNames() {
    std::vector<std::string> names;
    for (const RecordedCue& cue : sound.Plays()) names.push_back(cue.name);
    return names;
  }

  // Puts the running game one move from row order: tile 12 below the blank at (4, 3).
  void SetNearlySolved() {
    puzzle().ResetBoard();
    std::swap(puzzle().Board(4, 3), puzzle().Board(4, 4));
    puzzle().IsSolved();
    form->Action1Execute();
  }

  RecordingCueOutput sound;
  ScriptedClock clock;
  std::unique_ptr<TForm1> form;
};

}  // namespace tilemoor::testing
