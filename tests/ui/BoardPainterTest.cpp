// The board picture, read back pixel by pixel: frame, numbers, colours, marker, placement.
#include <gtest/gtest.h>

#include <QImage>
#include <sstream>
#include <string>

#include "Bitmap.h"
#include "BoardLayout.h"
#include "BoardPainter.h"
#include "PaintProbe.h"
#include "PuzzleFixture.h"

namespace tilemoor {
namespace {

using namespace tilemoor::testing;

// Pictures of the drawn board land here, to be looked at.
const QString kPictureDir = QStringLiteral(TILEMOOR_PICTURE_DIR);

// Every tile away from the row it has on the ordered board.
constexpr Rows kScrambled = {{{5, 9, 13, 6}, {1, 10, 14, 7}, {2, 3, 15, 8}, {4, 11, 12, 16}}};

class BoardPicture : public ::testing::Test {
 protected:
  TCanvas& Canvas() { return picture.Canvas(); }

  // The inside of the square of cell (c, r), within its outline.
  static QRect Inside(int c, int r) {
    return QRect(SquareLeft(c) + 1, SquareTop(r) + 1, kSquareSide - 2, kSquareSide - 2);
  }

  QRect InkIn(int c, int r) { return InkBox(Canvas(), Inside(c, r), kSquareFillColor); }

  void ShowGoal(int goal) {
    game.puzzle.LoadGoalPatterns();
    game.puzzle.Board = game.puzzle.GoalPatterns()[goal];
  }

  // Gaps, hidden strips and outlines: everything but the insides of the squares.
  std::string FrameDifference() {
    return FirstDifference(Canvas(), QRect(0, 0, kBoardPictureSide, kBoardPictureSide), [&](int x, int y) {
      const int dx = x % kCellPitch, dy = y % kCellPitch;
      if (dx >= kSquareSide || dy >= kSquareSide) return kBoardBackgroundColor;
      if (dx == 0 || dy == 0 || dx == kSquareSide - 1 || dy == kSquareSide - 1) return kSquareOutlineColor;
      return Canvas().Pixels(x, y);  // the inside is checked elsewhere
    });
  }

  // Every pixel inside the square is black or `ink` blended over black, and some are pure `ink`.
  std::string InkDifference(int c, int r, TColor ink) {
    bool pure = false;
    std::ostringstream out;
    ForEachPixel(Canvas(), Inside(c, r), [&](int x, int y, TColor color) {
      pure |= color == ink;
      if (!IsShadeOf(color, ink) && out.tellp() == 0) out << "pixel " << x << "," << y << " is " << std::hex << color;
    });
    if (!pure && out.tellp() == 0) out << "no pixel of the full colour";
    return out.str();
  }

  PuzzleFixture game;
  TBitmap picture{kBoardPictureSide, kBoardPictureSide};
  BoardPainter painter{game.puzzle, CanvasOf(picture)};
};

TEST_F(BoardPicture, FirstRedrawCreatesIt) {
  game.puzzle.ResetBoard();
  EXPECT_FALSE(picture.Exists());
  painter.RedrawBoard();
  ASSERT_TRUE(picture.Exists());
  EXPECT_EQ(picture.Image().size(), QSize(kBoardPictureSide, kBoardPictureSide));
}

// Unsolved boards: background, outlined black squares, each number in its value's colour, and
// a black blank. The ordered board before the goals are loaded counts as unsolved.
TEST_F(BoardPicture, UnsolvedShowsGroupColours) {
  struct Case {
    const char* name;
    Rows rows;
    bool goalsLoaded;
  };
  const Case cases[] = {
      {"opening board", kRowOrderRows, false},
      {"spiral before the goals", {{{1, 2, 3, 4}, {12, 13, 14, 5}, {11, 16, 15, 6}, {10, 9, 8, 7}}}, false},
      {"scrambled", kScrambled, true},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.name);
    game.SetRows(test.rows);
    if (test.goalsLoaded) game.puzzle.LoadGoalPatterns();

    EXPECT_FALSE(painter.RedrawBoard());
    if (test.rows == kRowOrderRows) SaveToLookAt(picture.Image(), kPictureDir + "/opening-board.png");
    EXPECT_EQ(FrameDifference(), "");
    for (int c = 1; c <= 4; ++c) {
      for (int r = 1; r <= 4; ++r) {
        const TileNumber value = game.puzzle.Board(c, r);
        if (value == kBlank) {
          EXPECT_TRUE(InkIn(c, r).isNull()) << "blank at " << c << "," << r;
        } else {
          EXPECT_EQ(InkDifference(c, r, TileGroupColor(value)), "") << "tile " << value;
        }
      }
    }
  }
}

// The text cell is 70 high and starts 13 below the square's top; across, the advance box is
// centred from the measured width. The glyphs lie inside that box.
TEST_F(BoardPicture, NumbersSitCentred) {
  game.SetRows(kScrambled);
  painter.RedrawBoard();

  TCanvas& canvas = Canvas();
  for (int c = 1; c <= 4; ++c) {
    for (int r = 1; r <= 4; ++r) {
      const TileNumber value = game.puzzle.Board(c, r);
      if (value == kBlank) continue;
      const QString text = QString::number(value);
      const int width = canvas.TextWidth(text);
      ASSERT_EQ(canvas.TextHeight(text), kTileFontHeight);
      const QRect box(SquareLeft(c) + CentredOffset(width), SquareTop(r) + 13, width, 70);
      const QRect ink = InkIn(c, r);
      ASSERT_FALSE(ink.isNull()) << "tile " << value;
      EXPECT_TRUE(box.contains(ink)) << "tile " << value << ": ink " << ink.x() << "," << ink.y() << " " << ink.width()
                                     << "x" << ink.height();
      const int inkMiddle = (ink.left() + ink.right()) / 2 - SquareLeft(c);
      EXPECT_NEAR(inkMiddle, kSquareSide / 2, 8) << "tile " << value;
    }
  }
}

// A solved board, for each goal: every text grey, and the "*" where that goal keeps the blank.
TEST_F(BoardPicture, SolvedShowsGreyAndTheStar) {
  struct Case {
    GoalIndex goal;
    int blankCol, blankRow;
  };
  const Case cases[] = {{GoalRowOrder, 4, 4}, {GoalSpiral, 2, 3}, {GoalDiagonal, 4, 1}, {GoalReversed, 1, 1}};
  for (const Case& test : cases) {
    SCOPED_TRACE(::testing::Message() << "goal " << test.goal);
    ShowGoal(test.goal);
    ASSERT_EQ(game.puzzle.Board(test.blankCol, test.blankRow), kBlank);

    EXPECT_TRUE(painter.RedrawBoard());
    if (test.goal == GoalSpiral) SaveToLookAt(picture.Image(), kPictureDir + "/solved-spiral-board.png");
    EXPECT_EQ(FrameDifference(), "");
    for (int c = 1; c <= 4; ++c)
      for (int r = 1; r <= 4; ++r) EXPECT_EQ(InkDifference(c, r, kSolvedTextColor), "") << c << "," << r;

    const int starWidth = Canvas().TextWidth(QStringLiteral("*"));
    const QRect starBox(SquareLeft(test.blankCol) + CentredOffset(starWidth), SquareTop(test.blankRow) + 13, starWidth,
                        70);
    const QRect star = InkIn(test.blankCol, test.blankRow);
    EXPECT_TRUE(starBox.contains(star));
    EXPECT_LT(star.bottom(), SquareTop(test.blankRow) + 48) << "a star sits high in its cell";
  }
}

// What a celebration leaves behind - a wide pen, a clear brush, another font and lines and text
// all over - must not show through the next redraw.
TEST_F(BoardPicture, RedrawLeavesNoTrace) {
  TBitmap clean(kBoardPictureSide, kBoardPictureSide);
  PuzzleFixture cleanGame;
  cleanGame.SetRows(kScrambled);
  BoardPainter(cleanGame.puzzle, CanvasOf(clean)).RedrawBoard();

  game.SetRows(kScrambled);
  painter.RedrawBoard();
  TCanvas& canvas = Canvas();
  canvas.Pen.Color = clFuchsia;
  canvas.Pen.Width = 4;
  canvas.Brush.SetStyle(TBrushStyle::Clear);
  canvas.Font.SetHeight(30);
  canvas.Font.SetColor(clFuchsia);
  canvas.TextOut(10, 350, QStringLiteral("Time: 0:02:05"));
  canvas.Font.SetEscapement(-1100);
  canvas.TextOut(317, 99, QStringLiteral("8888"));
  canvas.MoveTo(0, 0);
  for (int i = 1; i <= 8; ++i) canvas.LineTo(i % 2 ? 399 : 0, i * 50);

  painter.RedrawBoard();
  EXPECT_TRUE(picture.Image() == clean.Image());
  for (int c = 1; c <= 4; ++c) {
    for (int r = 1; r <= 4; ++r) {
      EXPECT_EQ(canvas.Pixels(SquareLeft(c) + 1, SquareTop(r) + 1), kSquareFillColor);
      EXPECT_EQ(canvas.Pixels(SquareLeft(c), SquareTop(r)), kSquareOutlineColor);
    }
  }
}

}  // namespace
}  // namespace tilemoor
