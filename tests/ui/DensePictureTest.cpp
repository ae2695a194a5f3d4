// The board and the celebration on dense screens. What a picture at a ratio shows is what drawing
// the game's operations on a fresh picture at that ratio gives: after a won game and a new one,
// after a move to another ratio (the canvas draws everything again there), and after a long game.
#include <gtest/gtest.h>

#include <string>

#include "Bitmap.h"
#include "BoardLayout.h"
#include "BoardPainter.h"
#include "Celebration.h"
#include "PaintProbe.h"
#include "Puzzle.h"
#include "RecordingCueOutput.h"

namespace tilemoor {
namespace {

using testing::FirstDifference;

// A game's pictures: a scrambled board, moves on it, then the spiral won and celebrated.
class GamePictures {
 public:
  explicit GamePictures(qreal ratio) {
    random.Seed(42);  // the same shuffle every time
    puzzle.LoadGoalPatterns();
    picture.SetDevicePixelRatio(ratio);
  }

  void Scrambled() {
    puzzle.ResetBoard();
    puzzle.IsSolved();
    puzzle.Shuffle();
    painter.RedrawBoard();
  }
  // Slides the tile beside the blank in its row, back and forth, redrawing after each move as a
  // click does.
  void Moves(int count) {
    for (int i = 0; i < count; ++i) {
      const int col = puzzle.BlankCol() == 1 ? 2 : puzzle.BlankCol() - 1;
      puzzle.SlideTiles(col, puzzle.BlankRow(), puzzle.BlankCol(), puzzle.BlankRow());
      painter.RedrawBoard();
    }
  }
  void Celebrated() {
    puzzle.Board = puzzle.GoalPatterns()[GoalSpiral];
    painter.RedrawBoard();
    celebration.Celebrate(picture.Canvas(), kVisibleBoardSide, "0:01:23");
  }

  ClockSeededRandom random;
  Puzzle puzzle{random, [] {}};
  TBitmap picture{kBoardPictureSide, kBoardPictureSide};
  BoardPainter painter{puzzle, CanvasOf(picture)};
  RecordingCueOutput output{RecordingCueOutput::Timing::Instant};
  CuePlayer sound{output};
  Celebration celebration{sound, [] { return kVisibleBoardSide; }};
};

using Step = void (GamePictures::*)();
constexpr Step kSteps[] = {&GamePictures::Scrambled, &GamePictures::Celebrated};

// What `step` leaves on a fresh game's picture at `ratio`.
QImage Drawn(qreal ratio, Step step) {
  GamePictures pictures(ratio);
  (pictures.*step)();
  return pictures.picture.Image();
}

std::string RatioName(const ::testing::TestParamInfo<qreal>& info) {
  return "Ratio" + QString::number(info.param).replace(u'.', u'_').toStdString();  // Ratio1_25
}

// Qt draws a glyph it has not cached yet a shade differently the very first time, so each test
// first draws the game's pictures at ratio 1 and at its own, and compares only later drawings.
class DensePicture : public ::testing::TestWithParam<qreal> {
 protected:
  void SetUp() override {
    for (const qreal ratio : {1.0, GetParam()})
      for (const Step step : kSteps) Drawn(ratio, step);
  }
};

// A won game's ring and texts, at any ratio, leave nothing behind on the next game's board.
TEST_P(DensePicture, NewGameAfterAWinShowsNoTrace) {
  const qreal ratio = GetParam();
  GamePictures pictures(ratio);
  pictures.Celebrated();
  pictures.Scrambled();
  EXPECT_EQ(FirstDifference(pictures.picture.Image(), Drawn(ratio, &GamePictures::Scrambled)), "");
}

class MovedPicture : public DensePicture {};

// From ratio 1 to the parameter and back: each time the picture is what drawing it at that
// ratio in the first place gives, celebration included, and the canvas keeps drawing there.
TEST_P(MovedPicture, IsDrawnAgainAtTheNewRatio) {
  const qreal dense = GetParam();
  for (const Step step : kSteps) {
    SCOPED_TRACE(step == &GamePictures::Scrambled ? "scrambled" : "celebrated");
    GamePictures moved(1.0);
    (moved.*step)();
    int changes = 0;
    moved.picture.OnChange = [&] { ++changes; };
    moved.picture.SetDevicePixelRatio(dense);
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(FirstDifference(moved.picture.Image(), Drawn(dense, step)), "") << "at " << dense;
    moved.picture.SetDevicePixelRatio(1.0);
    EXPECT_EQ(FirstDifference(moved.picture.Image(), Drawn(1.0, step)), "") << "back at 1";
  }

  GamePictures drawnOn(1.0);
  drawnOn.Scrambled();
  drawnOn.picture.SetDevicePixelRatio(dense);
  drawnOn.Celebrated();
  EXPECT_EQ(FirstDifference(drawnOn.picture.Image(), Drawn(dense, &GamePictures::Celebrated)), "")
      << "celebrated after the move";
}

// A long game played at the parameter and won, then moved to ratio 1 and back: drawn again each
// time, however many operations the game drew before its last board.
TEST_P(MovedPicture, IsDrawnAgainAfterALongGame) {
  const qreal dense = GetParam();
  GamePictures game(dense);
  game.Scrambled();
  game.Moves(300);
  game.Celebrated();
  for (const qreal ratio : {1.0, dense}) {
    game.picture.SetDevicePixelRatio(ratio);
    EXPECT_EQ(FirstDifference(game.picture.Image(), Drawn(ratio, &GamePictures::Celebrated)), "") << "at " << ratio;
  }
}

INSTANTIATE_TEST_SUITE_P(, DensePicture, ::testing::Values(1.0, 1.1, 1.25, 1.5, 2.0), RatioName);
INSTANTIATE_TEST_SUITE_P(, MovedPicture, ::testing::Values(1.1, 1.25, 1.5, 2.0), RatioName);

}  // namespace
}  // namespace tilemoor
