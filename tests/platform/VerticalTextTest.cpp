// The vertical-writing form ("@" face): upright full-width characters one below the other, in a
// column as wide as the cell height lying left of the point, turned about it by the escapement.
#include <gtest/gtest.h>

#include <QFontDatabase>
#include <QFontInfo>
#include <QTransform>
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "Bitmap.h"
#include "FontFaces.h"
#include "PaintProbe.h"

namespace tilemoor {
namespace {

using namespace tilemoor::testing;

constexpr TColor kVerticalInk = clFuchsia;
constexpr TColor kVerticalBox = 0x800000;
constexpr int kHeight = 40;
const QString kFullWidth = QString::fromUtf8("よくでき");  // four upright characters

QString Vertical(const QString& face) { return TFont::kVerticalPrefix + face; }

class VerticalText : public ::testing::Test, protected PaperPicture {
 protected:
  VerticalText() : PaperPicture(400, 400) {}
  void SetUp() override {
    Clear();
    canvas.Font.SetName(Vertical(DefaultFaceName()));
    canvas.Font.SetHeight(kHeight);
    canvas.Font.SetColor(kVerticalInk);
    canvas.Brush.SetStyle(TBrushStyle::Clear);
  }
};

// Straight down (-90 degrees) the characters stand exactly as in horizontal text: character i
// is the plain face's glyph with its cell top at y + i * cell and centred across the column
// from x - cell to x. Pixel for pixel, so a glyph lying on its side or out of order shows.
TEST_F(VerticalText, GlyphsStandUprightInOrder) {
  const int x = 250, y = 30;
  canvas.Font.SetEscapement(-900);
  canvas.TextOut(x, y, kFullWidth);

  PaperPicture expected(400, 400);
  TCanvas& plain = expected.canvas;
  plain.Brush.SetStyle(TBrushStyle::Clear);
  plain.Font.SetName(DefaultFaceName());
  plain.Font.SetHeight(kHeight);
  plain.Font.SetColor(kVerticalInk);
  const int cell = plain.TextHeight(kFullWidth);
  ASSERT_EQ(canvas.TextHeight(kFullWidth), cell);
  for (int i = 0; i < kFullWidth.size(); ++i) {
    const QString character = kFullWidth.mid(i, 1);
    const int spare = cell - plain.TextWidth(character);
    plain.TextOut(x - cell + spare / 2, y + i * cell, character);
  }
  EXPECT_EQ(FirstDifference(canvas, WholePicture(), [&](int px, int py) { return plain.Pixels(px, py); }), "");
}

// With a solid brush the text cell shows: the line's length along the escapement and the cell
// height across, to the left of the line's direction. Straight down that is the column left of
// the point.
TEST_F(VerticalText, CellIsAColumnLeftOfPoint) {
  const int x = 250, y = 30;
  canvas.Brush.SetColor(kVerticalBox);
  canvas.Font.SetEscapement(-900);
  canvas.TextOut(x, y, kFullWidth);
  EXPECT_EQ(canvas.TextWidth(kFullWidth), 4 * kHeight);
  EXPECT_EQ(InkBox(canvas, WholePicture(), kPaper), QRect(x - kHeight, y, kHeight, 4 * kHeight));
}

// Any escapement turns the whole column about the point: every bit of ink lies in the cell
// turned by it, and each of the four character squares holds ink.
TEST_F(VerticalText, EscapementTurnsTheColumn) {
  const QPoint point(200, 200);
  for (int escapement : {-900, -1100, -700, 0, 1800}) {
    SCOPED_TRACE(::testing::Message() << "escapement " << escapement);
    SetUp();
    canvas.Font.SetEscapement(escapement);
    canvas.TextOut(point.x(), point.y(), kFullWidth);

    // From the picture into the text's own frame: along the line, and across it.
    const QTransform toText = QTransform().translate(point.x(), point.y()).rotate(-escapement / 10.0).inverted();
    bool squares[4] = {};
    std::string stray;
    ForEachPixel(canvas, WholePicture(), [&](int px, int py, TColor colour) {
      if (colour == kPaper) return;
      const QPointF at = toText.map(QPointF(px + 0.5, py + 0.5));
      const bool inCell = at.x() > -1 && at.x() < 4 * kHeight + 1 && at.y() > -1 && at.y() < kHeight + 1;
      if (!inCell && stray.empty()) stray = std::to_string(px) + "," + std::to_string(py);
      if (inCell) squares[std::clamp(static_cast<int>(at.x()) / kHeight, 0, 3)] = true;
    });
    EXPECT_EQ(stray, "") << "ink outside the turned cell";
    for (int i = 0; i < 4; ++i) EXPECT_TRUE(squares[i]) << "no ink in square " << i;
  }
}

// Along the line an upright character takes the cell height; anything else keeps its own
// advance and lies along the line.
TEST_F(VerticalText, UprightCharsAreSquares) {
  TBitmap other(10, 10);
  TCanvas& plain = other.Canvas();
  plain.Font.SetHeight(kHeight);
  const auto advance = [&](const char* text) { return plain.TextWidth(QString::fromUtf8(text)); };
  struct Case {
    const char* text;
    int length;
  };
  const Case cases[] = {
      {"", 0},
      {"よくでき", 4 * kHeight},
      {"ました！", 4 * kHeight},  // the full-width exclamation mark stands too
      {"Time 12", advance("Time 12")},
      {"ab漢cd", advance("ab") + kHeight + advance("cd")},
  };
  for (const Case& test : cases) {
    EXPECT_EQ(canvas.TextWidth(QString::fromUtf8(test.text)), test.length) << test.text;
  }
}

// "@" and a face: the vertical form of that face when it draws Japanese, otherwise of the
// default face. The game's Japanese face names keep standing for the default face.
TEST_F(VerticalText, NonJapaneseFaceUsesDefault) {
  ASSERT_EQ(DefaultFaceName(), QStringLiteral("IPAPGothic"))
      << "IPA P Gothic is not installed (Debian package fonts-ipafont-gothic)";
  struct Case {
    QString name;
    QString drawnWith;
  };
  std::vector<Case> cases = {
      {Vertical(QStringLiteral("IPAPGothic")), QStringLiteral("IPAPGothic")},
      {Vertical(QString::fromUtf8("ＭＳ Ｐゴシック")), QStringLiteral("IPAPGothic")},
  };
  if (QFontDatabase::families().contains(QStringLiteral("IPAGothic")))
    cases.push_back({Vertical(QStringLiteral("IPAGothic")), QStringLiteral("IPAGothic")});
  if (QFontDatabase::families().contains(QStringLiteral("DejaVu Sans"))) {
    cases.push_back({Vertical(QStringLiteral("DejaVu Sans")), QStringLiteral("IPAPGothic")});
    cases.push_back({QStringLiteral("DejaVu Sans"), QStringLiteral("DejaVu Sans")});
  }
  for (const Case& test : cases) {
    SCOPED_TRACE(test.name.toStdString());
    canvas.Font.SetName(test.name);
    EXPECT_EQ(canvas.Font.Name().toStdString(), test.name.toStdString());
    EXPECT_EQ(canvas.Font.IsVertical(), test.name.startsWith(u'@'));
    EXPECT_EQ(QFontInfo(canvas.Font.QtFont()).family().toStdString(), test.drawnWith.toStdString());
    EXPECT_EQ(canvas.TextHeight(kFullWidth), kHeight);
  }
}

}  // namespace
}  // namespace tilemoor
