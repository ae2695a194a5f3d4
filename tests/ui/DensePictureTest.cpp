// The board and the celebration on dense screens: drawn from kept stamps they are the very
// pixels rasterising gives, and a picture whose pixel ratio changes is drawn again at the new
// ratio, as sharp as one drawn there from the start.
#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "Bitmap.h"
#include "BoardLayout.h"
#include "BoardPainter.h"
#include "Celebration.h"
#include "PaintProbe.h"
#include "PixelStamp.h"
#include "Puzzle.h"
#include "RecordingCueOutput.h"

namespace tilemoor {
namespace {

using testing::FirstDifference;

// A game's pictures: a scrambled board, then the spiral won and celebrated.
class GamePictures {
 public:
  explicit GamePictures(qreal ratio) {
    random.Seed(42);  // the same shuffle every time
    picture.SetDevicePixelRatio(ratio);
  }

  void Scrambled() {
    puzzle.ResetBoard();
    puzzle.IsSolved();
    puzzle.Shuffle();
    painter.RedrawBoard();
  }
  void Celebrated() {
    puzzle.LoadGoalPatterns();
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

class DensePicture : public ::testing::TestWithParam<qreal> {
 protected:
  void TearDown() override { SetStampsEnabled(true); }

  // What `step` leaves on a fresh game's picture at `ratio`, with or without stamps.
  static QImage Drawn(qreal ratio, bool stamps, void (GamePictures::*step)()) {
    SetStampsEnabled(stamps);
    GamePictures pictures(ratio);
    (pictures.*step)();
    SetStampsEnabled(true);
    return pictures.picture.Image();
  }
};

TEST_P(DensePicture, StampedBoardsAndCelebrationsAreTheRasterisedPixels) {
  for (auto step : {&GamePictures::Scrambled, &GamePictures::Celebrated}) {
    Drawn(GetParam(), false, step);  // Qt's glyph caches warm
    const QImage direct = Drawn(GetParam(), false, step);
    EXPECT_EQ(FirstDifference(Drawn(GetParam(), true, step), direct), "") << "seen once";
    EXPECT_EQ(FirstDifference(Drawn(GetParam(), true, step), direct), "") << "stamps taken";
    EXPECT_EQ(FirstDifference(Drawn(GetParam(), true, step), direct), "") << "with the stamps kept";
  }
}

class MovedPicture : public DensePicture {};

// From ratio 1 to the parameter and back: each time the picture is what drawing it at that
// ratio in the first place gives, celebration included, and the canvas keeps drawing there.
TEST_P(MovedPicture, IsDrawnAgainAtTheNewRatio) {
  const qreal dense = GetParam();
  for (auto step : {&GamePictures::Scrambled, &GamePictures::Celebrated}) {
    Drawn(dense, true, step);  // Qt's glyph caches warm at both ratios
    Drawn(1.0, true, step);
    const QImage atDense = Drawn(dense, true, step);
    const QImage atOne = Drawn(1.0, true, step);

    GamePictures moved(1.0);
    (moved.*step)();
    int changes = 0;
    moved.picture.OnChange = [&] { ++changes; };
    moved.picture.SetDevicePixelRatio(dense);
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(FirstDifference(moved.picture.Image(), atDense), "") << "at " << dense;
    moved.picture.SetDevicePixelRatio(1.0);
    EXPECT_EQ(FirstDifference(moved.picture.Image(), atOne), "") << "back at 1";

    if (step == &GamePictures::Celebrated) {
      GamePictures drawnOn(1.0);
      drawnOn.Scrambled();
      drawnOn.picture.SetDevicePixelRatio(dense);
      drawnOn.Celebrated();
      EXPECT_EQ(FirstDifference(drawnOn.picture.Image(), atDense), "") << "drawn on after the move";
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Ratios, DensePicture, ::testing::Values(1.0, 1.5, 2.0));
INSTANTIATE_TEST_SUITE_P(Ratios, MovedPicture, ::testing::Values(1.5, 2.0));

}  // namespace
}  // namespace tilemoor
