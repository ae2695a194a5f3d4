// The picture: created on first use and kept, drawn in logical pixels at any pixel ratio.
#include <gtest/gtest.h>

#include "Bitmap.h"
#include "PaintProbe.h"

namespace tilemoor {
namespace {

using namespace tilemoor::testing;

// Draws on a TBitmap through the TCanvas it hands out, then reads the pixels back, either with
// canvas.Pixels in logical coordinates or from Image() in physical ones. A canvas reference taken
// once stays good across later Canvas() calls and a change of ratio. OnChange bumps a local
// counter that tells how many changes a step reported.
TEST(Bitmap, CreatedOnFirstUseAndKept) {
  TBitmap picture(400, 400);
  int changes = 0;
  picture.OnChange = [&] { ++changes; };
  EXPECT_FALSE(picture.Exists());
  EXPECT_TRUE(picture.Image().isNull());

  TCanvas& canvas = picture.Canvas();
  ASSERT_TRUE(picture.Exists());
  EXPECT_EQ(picture.Image().size(), QSize(400, 400));
  EXPECT_EQ(canvas.Pixels(0, 0), clWhite);
  EXPECT_EQ(canvas.Pixels(399, 399), clWhite);

  canvas.Brush.SetColor(clAqua);
  canvas.Rectangle(10, 10, 20, 20);
  // The handler was in place before Canvas() created the image, so a count of 1 also shows that
  // creation and the brush colour report nothing.
  EXPECT_EQ(changes, 1);
  EXPECT_EQ(&picture.Canvas(), &canvas);
  EXPECT_EQ(picture.Canvas().Pixels(15, 15), clAqua);
  EXPECT_EQ(FromQRgb(picture.Image().pixel(15, 15)), clAqua);
}

// At a pixel ratio of 2 every logical pixel is a 2 x 2 block and text keeps its logical height.
TEST(Bitmap, DrawsInLogicalPixelsAtRatio2) {
  TBitmap picture(400, 400);
  picture.SetDevicePixelRatio(2.0);
  TCanvas& canvas = picture.Canvas();
  const QImage& image = picture.Image();
  ASSERT_EQ(image.size(), QSize(800, 800));
  EXPECT_EQ(image.deviceIndependentSize(), QSizeF(400, 400));

  canvas.Pen.Color = clFuchsia;
  canvas.Brush.SetColor(clLime);
  canvas.Rectangle(10, 10, 20, 20);
  auto physical = [&](int x, int y) { return FromQRgb(image.pixel(x, y)); };
  // Logical 10 to 19 becomes physical 20 to 39: the ring takes 20, 21 and 38, 39, the fill 22 to
  // 37, and 19 and 40 stay paper.
  EXPECT_EQ(physical(19, 19), clWhite);
  EXPECT_EQ(physical(20, 20), clFuchsia);
  EXPECT_EQ(physical(21, 21), clFuchsia);
  EXPECT_EQ(physical(22, 22), clLime);
  EXPECT_EQ(physical(37, 37), clLime);
  EXPECT_EQ(physical(38, 38), clFuchsia);
  EXPECT_EQ(physical(39, 39), clFuchsia);
  EXPECT_EQ(physical(40, 40), clWhite);
  EXPECT_EQ(canvas.Pixels(10, 10), clFuchsia);
  EXPECT_EQ(canvas.Pixels(11, 11), clLime);

  canvas.Font.SetHeight(70);
  EXPECT_EQ(canvas.TextHeight(QStringLiteral("8")), 70);
  canvas.Brush.SetColor(clBlack);
  canvas.TextOut(100, 100, QStringLiteral("8"));
  // The rectangle is still there and gives the top of 10; the black text cell gives the bottom.
  const QRect box = InkBox(canvas, QRect(0, 0, 400, 400), clWhite);
  EXPECT_EQ(box.top(), 10);
  EXPECT_EQ(box.bottom(), 169);  // the text cell ends at 100 + 70 - 1
}

TEST(Bitmap, RatioChangeKeepsTheDrawing) {
  TBitmap picture(100, 100);
  int changes = 0;
  picture.OnChange = [&] { ++changes; };
  TCanvas& canvas = picture.Canvas();
  canvas.Brush.SetColor(clYellow);
  canvas.Pen.Color = clYellow;
  canvas.Rectangle(20, 20, 60, 60);
  // Forget the rectangle's report, so the 1 expected below belongs to the ratio change alone.
  changes = 0;

  picture.SetDevicePixelRatio(2.0);
  EXPECT_EQ(picture.Image().size(), QSize(200, 200));
  EXPECT_EQ(&picture.Canvas(), &canvas);
  EXPECT_EQ(canvas.Pixels(40, 40), clYellow);
  EXPECT_EQ(canvas.Pixels(5, 5), clWhite);
  EXPECT_EQ(changes, 1);
}

}  // namespace
}  // namespace tilemoor
