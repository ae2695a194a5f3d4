// The celebration over a solved board: the ring, the two tilted columns, the time line, the
// canvas it leaves behind and the closing cue, read back from the picture and a recording output.
#include <gtest/gtest.h>

#include <QImage>
#include <QTransform>
#include <algorithm>
#include <cmath>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "Bitmap.h"
#include "BoardLayout.h"
#include "BoardPainter.h"
#include "Celebration.h"
#include "FontFaces.h"
#include "PaintProbe.h"
#include "PuzzleFixture.h"
#include "RecordingCueOutput.h"

namespace tilemoor {
namespace {

using namespace tilemoor::testing;

constexpr TColor kRingBase = 0xFF05FF;
constexpr TColor kRingTip = 0xFFB9FF;
const std::string kElapsed = "0:01:23";

// A ring pixel: red and blue full, green 5 to 185 in steps of 5. Nothing else on the picture
// can look like that: the board has no such colour, and fuchsia text blended over the board
// has full red and blue only where it is pure fuchsia, with green 0.
bool IsRingColour(TColor c) {
  const int green = GreenOf(c);
  return RedOf(c) == 255 && BlueOf(c) == 255 && green >= 5 && green <= 185 && green % 5 == 0;
}

double DistanceToSegment(QPointF p, QPointF a, QPointF b) {
  const QPointF ab = b - a;
  const double length2 = QPointF::dotProduct(ab, ab);
  const double t = length2 == 0 ? 0 : std::clamp(QPointF::dotProduct(p - a, ab) / length2, 0.0, 1.0);
  const QPointF d = p - (a + t * ab);
  return std::hypot(d.x(), d.y());
}

QPointF CentreOf(int x, int y) { return QPointF(x + 0.5, y + 0.5); }

// One column of the congratulation in the picture: the text cell turned 110 degrees clockwise
// about its reference point. `along` runs down the column, `across` from its right-hand edge
// to the left.
struct Column {
  QPoint point;
  int length;  // four squares of the cell height
  int width;   // the cell height

  QPointF InFrame(int x, int y) const {
    return QTransform().translate(point.x(), point.y()).rotate(110).inverted().map(CentreOf(x, y));
  }
  // Inside the cell, give or take a pixel for antialiased edges.
  bool Holds(int x, int y) const {
    const QPointF at = InFrame(x, y);
    return at.x() > -1 && at.x() < length + 1 && at.y() > -1 && at.y() < width + 1;
  }
};

class CelebratedBoard : public ::testing::Test {
 protected:
  void SetUp() override {
    game.puzzle.LoadGoalPatterns();
    game.puzzle.Board = game.puzzle.GoalPatterns()[GoalRowOrder];
    ASSERT_TRUE(painter.RedrawBoard());
    board = picture.Image().copy();
    // The picture as it is before the ring's first line: the last change still drawn with
    // the plain fuchsia pen (the ring changes the pen's colour before each line).
    picture.OnChange = [this] {
      if (Canvas().Pen.Color == clFuchsia) beforeRing = picture.Image().copy();
    };
  }

  TCanvas& Canvas() { return picture.Canvas(); }
  void Celebrate() { celebration.Celebrate(Canvas(), kVisibleBoardSide, kElapsed); }

  static TColor At(const QImage& image, int x, int y) { return FromQRgb(image.pixel(x, y)); }

  // Pixels that differ between two pictures.
  static std::vector<QPoint> Changed(const QImage& from, const QImage& to) {
    std::vector<QPoint> changed;
    for (int y = 0; y < from.height(); ++y)
      for (int x = 0; x < from.width(); ++x)
        if (from.pixel(x, y) != to.pixel(x, y)) changed.emplace_back(x, y);
    return changed;
  }

  std::vector<Column> Columns() const {
    const WellDoneLayout layout = WellDoneLayoutFor(kVisibleBoardSide);
    const int cell = layout.fontHeight;
    return {{layout.first, 4 * cell, cell}, {layout.second, 4 * cell, cell}};
  }

  PuzzleFixture game;
  TBitmap picture{kBoardPictureSide, kBoardPictureSide};
  BoardPainter painter{game.puzzle, CanvasOf(picture)};
  QImage board;       // the solved board before the celebration
  QImage beforeRing;  // the celebration's texts over it
  RecordingCueOutput output;
  CuePlayer sound{output};
  Celebration celebration{sound, [] { return kVisibleBoardSide; }};
};

// The ring's points, computed: from (76, 198) left of the centre, down and round, back to the
// same spot; colour and radius moving together by $000500 and 61/30 per point.
TEST(RingPoints, FollowThePetalPattern) {
  const std::vector<RingPoint> ring = RingPoints(kVisibleBoardSide, 4, clFuchsia);
  ASSERT_EQ(ring.size(), 451u);

  struct Case {
    int index;
    const char* where;
    int x, y;
    TColor color;
  };
  const Case cases[] = {
      {0, "start, a petal's base", 76, 198, kRingBase},
      {1, "first step down", 74, 200, 0xFF0AFF},
      {36, "first tip", 27, 292, kRingTip},
      {37, "past the tip", 30, 293, 0xFFB4FF},
      {45, "notch", 55, 302, 0xFF8CFF},
      {54, "second tip", 56, 332, kRingTip},
      {90, "next base", 160, 314, kRingBase},
      {126, "lowest tip", 235, 390, kRingTip},
      {225, "notch opposite the start", 375, 198, 0xFF8CFF},
      {449, "last step", 74, 196, 0xFF0AFF},
      {450, "closes on the start", 76, 198, kRingBase},
  };
  for (const Case& test : cases) {
    const RingPoint& p = ring[test.index];
    EXPECT_EQ(QPoint(p.x, p.y), QPoint(test.x, test.y)) << test.where;
    EXPECT_EQ(p.color, test.color) << std::hex << p.color << " at " << test.where;
  }
  // These two sit within 1e-13 of x = 289.5: either neighbour will do.
  for (int index : {150, 300}) {
    EXPECT_TRUE(ring[index].x == 289 || ring[index].x == 290) << index << ": " << ring[index].x;
  }

  // Everywhere: red and blue full, the distance from the centre following the green byte, and
  // inside x 27..392, y 6..390.
  int left = 400, right = 0, top = 400, bottom = 0;
  for (int i = 0; i < 451; ++i) {
    const RingPoint& p = ring[i];
    ASSERT_TRUE(IsRingColour(p.color)) << i << ": " << std::hex << p.color;
    const double radius = 122 + (GreenOf(p.color) - 5) / 5 * 61.0 / 30;
    EXPECT_NEAR(std::hypot(p.x - 198, p.y - 198), radius, 0.75) << i;
    left = std::min(left, p.x), right = std::max(right, p.x);
    top = std::min(top, p.y), bottom = std::max(bottom, p.y);
  }
  EXPECT_EQ(QRect(QPoint(left, top), QPoint(right, bottom)), QRect(QPoint(27, 6), QPoint(392, 390)));
}

// The ring follows the picture's size and the pen: centre size / 2 and unit
// (centre - pen - 10) / 3, both truncated, the ring starting two units left of the centre.
TEST(RingPoints, ScaleWithSizeAndPen) {
  struct Case {
    int size, penWidth;
    QPoint start, tip;  // points 0 and 36
  };
  const Case cases[] = {
      {396, 4, {76, 198}, {27, 292}}, {397, 4, {76, 198}, {27, 292}},  // 198 and 61 again
      {300, 4, {60, 150}, {24, 219}},                                  // centre 150, unit 45
      {401, 4, {76, 200}, {26, 296}},                                  // centre 200, unit 62
      {396, 1, {74, 198}, {24, 294}},                                  // unit 62
  };
  for (const Case& test : cases) {
    const std::vector<RingPoint> ring = RingPoints(test.size, test.penWidth, clFuchsia);
    EXPECT_EQ(QPoint(ring[0].x, ring[0].y), test.start) << test.size << "/" << test.penWidth;
    EXPECT_EQ(QPoint(ring[36].x, ring[36].y), test.tip) << test.size << "/" << test.penWidth;
  }
}

// Font height cw / 6 and the columns' x positions are rounded, halves to even; their y is
// cw / 4 truncated.
TEST(WellDoneLayout, FollowsTheClientWidth) {
  struct Case {
    int clientWidth;
    int fontHeight;
    QPoint first, second;
  };
  const Case cases[] = {
      {396, 66, {317, 99}, {218, 99}},  // 316.8, 217.8
      {99, 16, {79, 24}, {54, 24}},     // 16.5 goes to the even 16; 24.75 truncates to 24
      {87, 14, {70, 21}, {48, 21}},     // 14.5 -> 14
      {105, 18, {84, 26}, {58, 26}},    // 17.5 -> 18
      {101, 17, {81, 25}, {56, 25}},    // 80.8 and 55.55 round up
  };
  for (const Case& test : cases) {
    const WellDoneLayout layout = WellDoneLayoutFor(test.clientWidth);
    EXPECT_EQ(layout.fontHeight, test.fontHeight) << test.clientWidth;
    EXPECT_EQ(layout.first, test.first) << test.clientWidth;
    EXPECT_EQ(layout.second, test.second) << test.clientWidth;
  }
}

TEST(RoundHalfEven, HalvesGoToEven) {
  const std::pair<double, int> cases[] = {{0.5, 0},   {1.5, 2},    {2.5, 2},    {-0.5, 0},
                                          {-1.5, -2}, {2.4999, 2}, {2.5001, 3}, {-2.6, -3}};
  for (const auto& [value, rounded] : cases) EXPECT_EQ(RoundHalfEven(value), rounded) << value;
}

// Escapement: the angle times 10, truncated toward zero; face, height and colour stay.
TEST(SetFontAngle, TruncatesTenTimesTheAngle) {
  const std::pair<float, int> cases[] = {
      {-110.0f, -1100}, {45.5f, 455}, {12.39f, 123},   {-12.39f, -123},
      {0.05f, 0},       {-0.05f, 0},  {359.99f, 3599}, {0.0f, 0},
  };
  TBitmap picture(10, 10);
  TFont& font = picture.Canvas().Font;
  font.SetName(QString::fromUtf8("@ＭＳ Ｐゴシック"));
  font.SetHeight(66);
  font.SetColor(clAqua);
  const QFont qtFont = font.QtFont();
  for (const auto& [angle, escapement] : cases) {
    Celebration::SetFontAngle(font, angle);
    EXPECT_EQ(font.Escapement(), escapement) << angle;
    EXPECT_EQ(font.Name().toStdString(), "@ＭＳ Ｐゴシック");
    EXPECT_EQ(font.Height(), 66);
    EXPECT_EQ(font.Color(), clAqua);
    EXPECT_EQ(font.QtFont(), qtFont);
  }
}

// The ring goes over everything else, all in ring colours without antialiasing: every pixel it
// changed lies within the pen's half width of a segment drawn in that very colour, and every
// pixel within a pixel of the ring's path took a ring colour. Point 0 ends in the base colour,
// since the last segment closes on it; the tip colour survives at every tip; nothing of it
// reaches past the outermost points' pen or into the hidden strips.
//
// The celebrated board lands in the build tree, to be looked at: two tilted columns of upright
// characters, the right one first, the time line and the five-petalled ring.
TEST_F(CelebratedBoard, RingFollowsItsPoints) {
  Celebrate();
  SaveToLookAt(picture.Image(), QStringLiteral(TILEMOOR_PICTURE_DIR "/celebrated-board.png"));
  ASSERT_FALSE(beforeRing.isNull());
  const QImage after = picture.Image();
  const std::vector<RingPoint> ring = RingPoints(kVisibleBoardSide, 4, clFuchsia);
  const auto segmentEnd = [&](int i) { return QPointF(ring[i].x, ring[i].y); };
  const auto segmentStart = [&](int i) { return segmentEnd(i == 0 ? 0 : i - 1); };

  EXPECT_EQ(At(after, 76, 198), kRingBase);
  std::set<int> tipsSeen;
  std::string stray;
  QRect ink;
  for (const QPoint& p : Changed(beforeRing, after)) {
    const TColor colour = At(after, p.x(), p.y());
    ink |= QRect(p, QSize(1, 1));
    bool explained = false;
    for (int i = 0; i < 451 && !explained; ++i) {
      if (ring[i].color != colour) continue;
      explained = DistanceToSegment(CentreOf(p.x(), p.y()), segmentStart(i), segmentEnd(i)) <= 2.0;
      if (explained && colour == kRingTip) tipsSeen.insert(i);
    }
    if (!explained && stray.empty()) {
      std::ostringstream out;
      out << p.x() << "," << p.y() << " is " << std::hex << colour;
      stray = out.str();
    }
  }
  EXPECT_EQ(stray, "") << "a pixel no segment of its colour explains";
  EXPECT_EQ(tipsSeen, (std::set<int>{36, 54, 126, 144, 216, 234, 306, 324, 396, 414}));

  int offPath = 0;
  for (int i = 1; i < 451; ++i) {
    const QRect around = QRect(segmentStart(i).toPoint(), segmentEnd(i).toPoint()).normalized().adjusted(-2, -2, 2, 2);
    ForEachPixel(Canvas(), around, [&](int x, int y, TColor colour) {
      const double d = DistanceToSegment(CentreOf(x, y), segmentStart(i), segmentEnd(i));
      offPath += d <= 1.0 && !IsRingColour(colour);
    });
  }
  EXPECT_EQ(offPath, 0) << "pixels on the ring's path without a ring colour";

  EXPECT_TRUE(QRect(QPoint(25, 4), QPoint(394, 392)).contains(ink));
  EXPECT_TRUE(ink.contains(QRect(QPoint(27, 6), QPoint(392, 390))));
  EXPECT_TRUE(ink.right() < kVisibleBoardSide && ink.bottom() < kVisibleBoardSide) << "in the hidden strips";
}

// The congratulation: all its ink lies in the two columns, 110 degrees clockwise about
// (317, 99) and (218, 99), none right of a column's edge; each of a column's four squares holds
// a character. Each column holds its own piece ("よくでき" on the right), exactly as the
// canvas draws that piece alone.
TEST_F(CelebratedBoard, WellDoneFillsTwoColumns) {
  Canvas().Brush.SetStyle(TBrushStyle::Clear);
  celebration.DrawWellDone(Canvas(), clFuchsia);
  const QImage drawn = picture.Image().copy();

  const std::vector<Column> columns = Columns();
  bool squares[2][4] = {};
  std::string stray;
  for (const QPoint& p : Changed(board, drawn)) {
    bool held = false;
    for (int c = 0; c < 2; ++c) {
      if (!columns[c].Holds(p.x(), p.y())) continue;
      held = true;
      const double along = columns[c].InFrame(p.x(), p.y()).x();
      squares[c][std::clamp(static_cast<int>(along) / columns[c].width, 0, 3)] = true;
    }
    if (!held && stray.empty()) stray = std::to_string(p.x()) + "," + std::to_string(p.y());
  }
  EXPECT_EQ(stray, "") << "ink outside both columns";
  for (int c = 0; c < 2; ++c)
    for (int s = 0; s < 4; ++s) EXPECT_TRUE(squares[c][s]) << "column " << c << " square " << s;

  const QString pieces[] = {QString::fromUtf8("よくでき"), QString::fromUtf8("ました！")};
  for (int c = 0; c < 2; ++c) {
    SCOPED_TRACE(pieces[c].toStdString());
    TBitmap alone(kBoardPictureSide, kBoardPictureSide);
    PuzzleFixture sameGame;
    sameGame.puzzle.Board = game.puzzle.Board;
    sameGame.puzzle.LoadGoalPatterns();
    BoardPainter(sameGame.puzzle, CanvasOf(alone)).RedrawBoard();
    TCanvas& canvas = alone.Canvas();
    canvas.Brush.SetStyle(TBrushStyle::Clear);
    canvas.Font.SetName(TFont::kVerticalPrefix + DefaultFaceName());
    canvas.Font.SetHeight(columns[c].width);
    canvas.Font.SetColor(clFuchsia);
    canvas.Font.SetEscapement(-1100);
    canvas.TextOut(columns[c].point.x(), columns[c].point.y(), pieces[c]);
    const std::string difference =
        FirstDifference(canvas, QRect(0, 0, kBoardPictureSide, kBoardPictureSide),
                        [&](int x, int y) { return columns[c].Holds(x, y) ? At(drawn, x, y) : canvas.Pixels(x, y); });
    EXPECT_EQ(difference, "");
  }
}

// The time line runs level from (10, 350) at a cell height of 30: its ink starts at x 10 (give
// or take an antialiased pixel) and stays between y 350 and 380, as wide as the text in that
// font.
TEST_F(CelebratedBoard, TimeLineIsLevel) {
  Celebrate();
  const std::vector<Column> columns = Columns();
  QRect ink;
  for (const QPoint& p : Changed(board, beforeRing)) {
    if (columns[0].Holds(p.x(), p.y()) || columns[1].Holds(p.x(), p.y())) continue;
    ink |= QRect(p, QSize(1, 1));
  }
  TBitmap measure(10, 10);
  TCanvas& canvas = measure.Canvas();
  canvas.Font.SetHeight(30);
  const int width = canvas.TextWidth(QString::fromStdString("Time: " + kElapsed));

  ASSERT_FALSE(ink.isNull());
  EXPECT_GE(ink.left(), 9);
  EXPECT_LE(ink.left(), 13);
  EXPECT_GE(ink.top(), 350);
  EXPECT_LT(ink.bottom(), 380);
  EXPECT_GE(ink.height(), 15);  // digits of a 30-pixel cell
  EXPECT_NEAR(ink.right() + 1, 10 + width, 3);
}

// Texts get no background box: under the columns and the time line the board still shows
// wherever there is no glyph. The brush is solid black after the board is drawn, so a box
// would turn the grey gaps, outlines and numbers there black.
TEST_F(CelebratedBoard, TextsHaveNoBackground) {
  Celebrate();
  const std::vector<Column> columns = Columns();
  const QRect timeCell(10, 350, 200, 30);
  int boardShowing = 0;
  std::string blackened;
  for (int y = 0; y < kBoardPictureSide; ++y) {
    for (int x = 0; x < kBoardPictureSide; ++x) {
      const bool underText = columns[0].Holds(x, y) || columns[1].Holds(x, y) || timeCell.contains(x, y);
      if (!underText || At(board, x, y) == clBlack) continue;
      boardShowing += At(beforeRing, x, y) == At(board, x, y);
      if (At(beforeRing, x, y) == clBlack && blackened.empty()) blackened = std::to_string(x) + "," + std::to_string(y);
    }
  }
  EXPECT_EQ(blackened, "") << "a grey pixel under the text turned black";
  EXPECT_GT(boardShowing, 1000) << "the gaps, outlines and grey numbers under the texts";
}

// What the celebration leaves on the canvas, and what the congratulation alone leaves.
TEST_F(CelebratedBoard, LeavesPenBrushAndFont) {
  const QString face = Canvas().Font.Name();
  celebration.DrawWellDone(Canvas(), clAqua);
  EXPECT_EQ(Canvas().Font.Name().toStdString(), face.toStdString());
  EXPECT_EQ(Canvas().Font.Escapement(), 0);
  EXPECT_EQ(Canvas().Font.Height(), 66);
  EXPECT_EQ(Canvas().Font.Color(), clAqua);

  Celebrate();
  const TCanvas& canvas = Canvas();
  EXPECT_EQ(canvas.Pen.Width, 4);
  EXPECT_EQ(canvas.Pen.Color, kRingBase);
  EXPECT_EQ(canvas.Brush.Style(), TBrushStyle::Clear);
  EXPECT_EQ(canvas.Font.Name().toStdString(), face.toStdString());
  EXPECT_EQ(canvas.Font.Escapement(), 0);
  EXPECT_EQ(canvas.Font.Height(), 30);
  EXPECT_EQ(canvas.Font.Color(), clFuchsia);
}

// "whitewave" is played once, to its end, after everything is drawn: the picture when it
// starts is already the final one.
TEST_F(CelebratedBoard, ClosingCueComesLast) {
  QImage atCue;
  output.OnPlay([&](const RecordedCue&) { atCue = picture.Image().copy(); });
  Celebrate();
  ASSERT_EQ(output.Plays().size(), 1u);
  EXPECT_EQ(output.Plays()[0].name, "WHITEWAVE");
  EXPECT_EQ(output.Plays()[0].mode, SND_SYNC);
  EXPECT_TRUE(atCue == picture.Image());
  EXPECT_FALSE(atCue == beforeRing);
}

}  // namespace
}  // namespace tilemoor
