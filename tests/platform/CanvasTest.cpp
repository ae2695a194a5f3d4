// Rectangles, brushes, lines and colours on the canvas, checked pixel by pixel.
#include <gtest/gtest.h>

#include <set>

#include "Bitmap.h"
#include "PaintProbe.h"

namespace tilemoor {
namespace {

using namespace tilemoor::testing;

// Drawing goes through one shared canvas and is read back as exact colours, at chosen points or
// over the whole picture, so an edge one pixel off or a blended shade fails. The fixture sets
// paper, pen and brush before each of its tests, which then change only what they are about. With
// a pen one pixel wide, a rectangle's right and bottom values lie one past its last column and
// row. The colour conversions are checked apart, without a picture.
constexpr TColor kPenColor = 0x0000C0;
constexpr TColor kBrushColor = 0xC08000;

class Canvas : public ::testing::Test, protected PaperPicture {
 protected:
  Canvas() : PaperPicture(200, 150) {}
  // Also called by hand between rectangles, so it has to restore everything a drawing depends on.
  // Setting the brush colour makes the brush solid too, which is why no style is set here.
  void SetUp() override {
    Clear();
    canvas.Pen.Color = kPenColor;
    canvas.Pen.Width = 1;
    canvas.Brush.SetColor(kBrushColor);
  }
};

TEST(Colors, BlueIsTheHighByte) {
  struct Case {
    TColor color;
    int red, green, blue;
  };
  // Lime, fuchsia and the grey read the same with red and blue swapped; 0x123456 has three
  // different bytes, so any mix-up shows: red 0x56, green 0x34, blue 0x12.
  const Case cases[] = {
      {clLime, 0, 255, 0},      {clAqua, 0, 255, 255},  {clYellow, 255, 255, 0},
      {clFuchsia, 255, 0, 255}, {0x555555, 85, 85, 85}, {0x123456, 0x56, 0x34, 0x12},
  };
  for (const Case& c : cases) {
    const QColor q = ToQColor(c.color);
    EXPECT_EQ(q.red(), c.red) << std::hex << c.color;
    EXPECT_EQ(q.green(), c.green) << std::hex << c.color;
    EXPECT_EQ(q.blue(), c.blue) << std::hex << c.color;
    EXPECT_EQ(FromQRgb(q.rgb()), c.color) << std::hex << c.color;
  }
}

TEST_F(Canvas, RectangleOutlinesAndFills) {
  struct Area {
    int x1, y1, x2, y2;
  };
  const Area areas[] = {
      {10, 20, 16, 25},    // wider than high
      {40, 40, 42, 42},    // 2 x 2: all ring
      {60, 60, 61, 61},    // a single pixel
      {70, 70, 73, 73},    // 3 x 3: one inner pixel
      {100, 5, 196, 101},  // a board square
      {0, 0, 200, 150},    // the whole picture
  };
  for (const Area& a : areas) {
    // The whole picture is compared each time, so what the previous area left would count as a
    // difference.
    SetUp();
    canvas.Rectangle(a.x1, a.y1, a.x2, a.y2);
    const auto expected = [&](int x, int y) {
      // The area 10,20 - 16,25 covers columns 10 to 15 and rows 20 to 24: a ring around 4 x 3
      // brush pixels.
      const bool inside = x >= a.x1 && x < a.x2 && y >= a.y1 && y < a.y2;
      const bool ring = inside && (x == a.x1 || x == a.x2 - 1 || y == a.y1 || y == a.y2 - 1);
      return ring ? kPenColor : inside ? kBrushColor : kPaper;
    };
    EXPECT_EQ(FirstDifference(canvas, WholePicture(), expected), "")
        << "area " << a.x1 << "," << a.y1 << " - " << a.x2 << "," << a.y2;
  }
}

TEST_F(Canvas, ClearBrushKeepsTheInside) {
  canvas.Rectangle(30, 30, 40, 40);  // something to keep
  canvas.Brush.SetStyle(TBrushStyle::Clear);
  canvas.Pen.Color = clLime;
  canvas.Rectangle(20, 20, 50, 50);

  EXPECT_EQ(canvas.Pixels(20, 20), clLime);
  EXPECT_EQ(canvas.Pixels(49, 35), clLime);
  // This point lies between the two outlines; the next two belong to the earlier rectangle, which
  // a filling brush would have painted over.
  EXPECT_EQ(canvas.Pixels(25, 25), kPaper);
  EXPECT_EQ(canvas.Pixels(35, 35), kBrushColor);
  EXPECT_EQ(canvas.Pixels(30, 30), kPenColor);
}

TEST_F(Canvas, BrushColourMakesItSolid) {
  canvas.Brush.SetStyle(TBrushStyle::Clear);
  canvas.Brush.SetColor(clYellow);
  EXPECT_EQ(canvas.Brush.Style(), TBrushStyle::Solid);
  canvas.Rectangle(20, 20, 50, 50);
  EXPECT_EQ(canvas.Pixels(35, 35), clYellow);
}

// A wide pen straddles the ring: a band of exactly its width across each edge, in plain colours.
TEST_F(Canvas, WidePenStraddlesEachEdge) {
  const int x1 = 50, y1 = 40, x2 = 110, y2 = 100;
  canvas.Pen.Width = 4;
  canvas.Rectangle(x1, y1, x2, y2);

  // Antialiasing would blend pen with paper or brush and add a fourth colour to the set.
  std::set<TColor> colours;
  ForEachPixel(canvas, WholePicture(), [&](int, int, TColor c) { colours.insert(c); });
  EXPECT_EQ(colours, (std::set<TColor>{kPaper, kPenColor, kBrushColor}));

  auto penPixelsAlongRow = [&](int y, int from, int to) {
    int n = 0;
    for (int x = from; x < to; ++x) n += canvas.Pixels(x, y) == kPenColor;
    return n;
  };
  auto penPixelsAlongColumn = [&](int x, int from, int to) {
    int n = 0;
    for (int y = from; y < to; ++y) n += canvas.Pixels(x, y) == kPenColor;
    return n;
  };
  // Splitting at the middle, column 80 and row 70, lets each count cross one edge: columns 40 to
  // 79 meet just the left band, 80 to 119 just the right.
  const int midX = (x1 + x2) / 2, midY = (y1 + y2) / 2;
  EXPECT_EQ(penPixelsAlongRow(midY, x1 - 10, midX), 4);
  EXPECT_EQ(penPixelsAlongRow(midY, midX, x2 + 10), 4);
  EXPECT_EQ(penPixelsAlongColumn(midX, y1 - 10, midY), 4);
  EXPECT_EQ(penPixelsAlongColumn(midX, midY, y2 + 10), 4);
  // The points sit on both sides of the thin outline's place: 49 and 51 around column 50, 108 and
  // 110 around column 109.
  for (const QPoint p : {QPoint(x1 - 1, midY), QPoint(x1 + 1, midY), QPoint(x2, midY), QPoint(x2 - 2, midY),
                         QPoint(midX, y1 - 1), QPoint(midX, y2)}) {
    EXPECT_EQ(canvas.Pixels(p.x(), p.y()), kPenColor) << p.x() << "," << p.y();
  }
  EXPECT_EQ(canvas.Pixels(midX, midY), kBrushColor);
}

TEST_F(Canvas, LineToDrawsFromPenPos) {
  canvas.MoveTo(10, 20);
  canvas.LineTo(60, 20);
  EXPECT_EQ(canvas.PenPos(), QPoint(60, 20));
  canvas.LineTo(60, 80);
  EXPECT_EQ(canvas.PenPos(), QPoint(60, 80));

  // The corner (60, 20) is left to the column loop, and the final end point (60, 80) is not
  // checked at all.
  for (int x = 10; x < 60; ++x) EXPECT_EQ(canvas.Pixels(x, 20), kPenColor) << x;
  for (int y = 20; y < 80; ++y) EXPECT_EQ(canvas.Pixels(60, y), kPenColor) << y;
  EXPECT_EQ(canvas.Pixels(35, 19), kPaper);
  EXPECT_EQ(canvas.Pixels(35, 21), kPaper);
  EXPECT_EQ(canvas.Pixels(9, 20), kPaper);
  EXPECT_EQ(canvas.Pixels(61, 50), kPaper);
}

TEST_F(Canvas, MoveToDrawsNothing) {
  canvas.MoveTo(30, 30);
  canvas.MoveTo(90, 90);
  EXPECT_TRUE(InkBox(canvas, WholePicture(), kPaper).isNull());
  canvas.LineTo(90, 120);
  EXPECT_EQ(canvas.Pixels(60, 60), kPaper);  // nothing on the way from the first move
  EXPECT_EQ(canvas.Pixels(90, 100), kPenColor);
}

TEST_F(Canvas, WideLinesHaveNoAntialiasing) {
  canvas.Pen.Width = 4;
  canvas.Pen.Color = clFuchsia;
  canvas.MoveTo(20, 50);
  canvas.LineTo(180, 50);
  canvas.LineTo(100, 130);  // a slanted one, where antialiasing would show

  std::set<TColor> colours;
  ForEachPixel(canvas, WholePicture(), [&](int, int, TColor c) { colours.insert(c); });
  EXPECT_EQ(colours, (std::set<TColor>{kPaper, clFuchsia}));
  // At column 100 the slanted line has reached row 130, so rows 40 to 59 count the level line
  // alone.
  int rows = 0;
  for (int y = 40; y < 60; ++y) rows += canvas.Pixels(100, y) == clFuchsia;
  EXPECT_EQ(rows, 4);
}

TEST_F(Canvas, DrawingReportsAChange) {
  int changes = 0;
  canvas.OnChange = [&] { ++changes; };

  canvas.Rectangle(1, 1, 5, 5);
  EXPECT_EQ(changes, 1);
  // The text's box and its glyphs together make one report, not two.
  canvas.TextOut(10, 10, QStringLiteral("7"));
  EXPECT_EQ(changes, 2);
  canvas.MoveTo(3, 3);
  EXPECT_EQ(changes, 2);
  canvas.LineTo(30, 3);
  EXPECT_EQ(changes, 3);
  (void)canvas.TextWidth(QStringLiteral("7"));
  (void)canvas.TextHeight(QStringLiteral("7"));
  EXPECT_EQ(changes, 3);
}

}  // namespace
}  // namespace tilemoor
