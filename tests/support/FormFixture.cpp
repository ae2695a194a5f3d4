/*
 * Builds a fresh game window for a test, drives it with synthetic mouse events and reads the
 * result back from the picture's pixels and the recorded cues. MakeForm has to come first, since
 * the board, pointer and pixel methods work through the form it creates; it also resets the
 * program-wide state an earlier test may have left. The two board set-ups change the puzzle
 * directly and then call Action1Execute on the form.
 */
#include "FormFixture.h"

#include <QApplication>
#include <QMouseEvent>
#include <QTest>
#include <utility>

#include "Accessibility.h"

namespace tilemoor::testing {

GameInstant ScriptedClock::Now() {
  ++readings;
  // Runs before the queue is looked at, so the hook can still queue the reading that this very
  // call returns.
  if (onRead) onRead();
  if (queue_.empty()) return {};
  const GameInstant next = queue_.front();
  queue_.pop_front();
  return next;
}

void SendMouse(QWidget* target, int type, QPoint at) {
  const auto eventType = static_cast<QEvent::Type>(type);
  // Qt's buttons() gives the state after the event, so a release reports none held.
  const bool down = eventType != QEvent::MouseButtonRelease;
  QMouseEvent event(eventType, at, target->mapToGlobal(at), Qt::LeftButton, down ? Qt::LeftButton : Qt::NoButton,
                    Qt::NoModifier);
  QApplication::sendEvent(target, &event);
}

void DoubleClick(QWidget* target, QPoint at) {
  for (QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease, QEvent::MouseButtonPress,
                            QEvent::MouseButtonDblClick, QEvent::MouseButtonRelease})
    SendMouse(target, type, at);
}

void FormFixture::MakeForm(CueOutput& output) {
  // The old window is destroyed before the globals are reset, so nothing its destructor does can
  // disturb the fresh values.
  form.reset();
  Form1 = nullptr;
  MouseX = MouseY = 0;
  GameRunning = false;
  StartTime = EndTime = GameInstant{};
  seeded.Seed(kShuffleSeed);

  InstallAccessibility();  // as the application does when it starts
  form = std::make_unique<TForm1>(output, clock, random);
  Form1 = form.get();
  form->DoCreate();
  form->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
}

void FormFixture::MovePointer(QPoint at) {
  QMouseEvent move(QEvent::MouseMove, at, image().mapToGlobal(at), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
  QApplication::sendEvent(&image(), &move);
}

void FormFixture::ClickBoardAt(QPoint at) {
  MovePointer(at);
  QTest::mouseClick(&image(), Qt::LeftButton, Qt::NoModifier, at);
}

bool FormFixture::HasInk(int c, int r) {
  // The bounds leave out the outermost pixel on each side, so an outline alone does not count as
  // ink.
  for (int y = SquareTop(r) + 1; y < SquareTop(r) + kSquareSide - 1; ++y)
    for (int x = SquareLeft(c) + 1; x < SquareLeft(c) + kSquareSide - 1; ++x)
      if (PixelAt(x, y) != clBlack) return true;
  return false;
}

bool FormFixture::HasInkOf(int c, int r, TColor color) {
  for (int y = SquareTop(r) + 1; y < SquareTop(r) + kSquareSide - 1; ++y)
    for (int x = SquareLeft(c) + 1; x < SquareLeft(c) + kSquareSide - 1; ++x)
      if (PixelAt(x, y) == color) return true;
  return false;
}

std::vector<std::string> FormFixture::CueNames() {
  std::vector<std::string> names;
  for (const RecordedCue& cue : sound.Plays()) names.push_back(cue.name);
  return names;
}

void FormFixture::SetNearlySolved() {
  puzzle().ResetBoard();
  std::swap(puzzle().Board(4, 3), puzzle().Board(4, 4));
  puzzle().IsSolved();
  form->Action1Execute();
}

void FormFixture::StartKnownGame() {
  form->Button1->click();
  puzzle().ResetBoard();
  std::swap(puzzle().Board(2, 2), puzzle().Board(4, 4));
  puzzle().IsSolved();
  form->Action1Execute();
  // Comes last, so that cues played by the click or the steps after it are dropped too.
  sound.Clear();
}

}  // namespace tilemoor::testing
