// Copying kept pixels instead of rasterising again must give the very pixels rasterising gives:
// lines of every short direction and texts over their boxes, at whole and fractional ratios.
#include <gtest/gtest.h>

#include <functional>
#include <sstream>

#include "Bitmap.h"
#include "PaintProbe.h"
#include "PixelStamp.h"

namespace tilemoor {
namespace {

using testing::FirstDifference;

// The picture `draw` leaves on a fresh 120 x 90 picture at `ratio`, drawn with or without stamps.
QImage Drawn(qreal ratio, bool stamps, const std::function<void(TCanvas&)>& draw) {
  SetStampsEnabled(stamps);
  TBitmap picture(120, 90);
  picture.SetDevicePixelRatio(ratio);
  draw(picture.Canvas());
  SetStampsEnabled(true);
  return picture.Image();
}

// Stamped three times (drawn by Qt on first sight, stamps taken on the second, reused on the
// third) and rasterised: all the same. Qt
// draws glyphs it has not cached yet a shade differently the very first time, so the reference is
// the second rasterising.
void ExpectStampsMatch(qreal ratio, const std::function<void(TCanvas&)>& draw, const std::string& what) {
  Drawn(ratio, false, draw);
  const QImage direct = Drawn(ratio, false, draw);
  EXPECT_EQ(FirstDifference(Drawn(ratio, true, draw), direct), "") << what << " at ratio " << ratio << ", first";
  EXPECT_EQ(FirstDifference(Drawn(ratio, true, draw), direct), "") << what << " at ratio " << ratio << ", taken";
  EXPECT_EQ(FirstDifference(Drawn(ratio, true, draw), direct), "") << what << " at ratio " << ratio << ", kept";
}

class StampTest : public ::testing::TestWithParam<qreal> {};

TEST_P(StampTest, LinesMatchRasterisedLinesInEveryShortDirection) {
  for (const int width : {1, 2, 4, 7}) {
    // Starts on even and odd logical pixels: at 1.5 they lie at different places in a device pixel.
    for (const QPoint start : {QPoint(40, 30), QPoint(41, 33)}) {
      const auto draw = [&](TCanvas& canvas) {
        canvas.Pen.Width = width;
        int shade = 0;
        for (int dy = -4; dy <= 4; ++dy) {
          for (int dx = -4; dx <= 4; ++dx) {
            canvas.Pen.Color = 0x0000FF + (shade++ << 8);
            canvas.MoveTo(start.x() + dx * 7, start.y() + dy * 5);  // spread out, overlapping a little
            canvas.LineTo(start.x() + dx * 8, start.y() + dy * 6);
          }
        }
        canvas.MoveTo(2, 3);  // long: drawn without a stamp
        canvas.LineTo(110, 80);
        canvas.MoveTo(-3, 85);  // beyond the edges: clipped alike
        canvas.LineTo(3, 95);
      };
      std::ostringstream what;
      what << "pen " << width << " from " << start.x() << "," << start.y();
      ExpectStampsMatch(GetParam(), draw, what.str());
    }
  }
}

TEST_P(StampTest, TextsMatchRasterisedTexts) {
  const auto draw = [](TCanvas& canvas) {
    canvas.Brush.SetColor(clBlack);
    for (const int height : {70, 30, 12}) {
      canvas.Font.SetHeight(height);
      for (int i = 0; i < 4; ++i) {
        canvas.Font.SetColor(i % 2 ? clLime : 0x555555);
        canvas.TextOut(3 + i * 29, i * 21 - 5, QString::number(i * 7 + 1));  // the top one is cut off
      }
    }
    canvas.Font.SetHeight(40);
    canvas.TextOut(90, 60, QStringLiteral("Wj*"));  // ink may hang past the box: drawn directly
    canvas.Brush.SetStyle(TBrushStyle::Clear);     // glyphs over what is there: drawn directly
    canvas.TextOut(10, 40, QStringLiteral("15"));
  };
  ExpectStampsMatch(GetParam(), draw, "texts");
}

INSTANTIATE_TEST_SUITE_P(Ratios, StampTest, ::testing::Values(1.0, 1.5, 2.0));

}  // namespace
}  // namespace tilemoor
