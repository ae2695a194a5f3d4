// Fonts and text: the cell height rule, the default face, where text lands and its box.
#include <gtest/gtest.h>

#include <QFontDatabase>
#include <QFontInfo>

#include "Bitmap.h"
#include "FontFaces.h"
#include "PaintProbe.h"

namespace tilemoor {
namespace {

using namespace tilemoor::testing;

constexpr TColor kInk = clYellow;
constexpr TColor kBox = 0x800000;

class Text : public ::testing::Test, protected PaperPicture {
 protected:
  Text() : PaperPicture(300, 240) {}
  void SetUp() override {
    Clear();
    canvas.Font.SetColor(kInk);
  }
};

// A positive height is the cell: text measures exactly that high, for the default face and for
// the Japanese names that stand for it, and the font takes the largest em that fits in it.
TEST_F(Text, PositiveHeightIsTheCell) {
  const QString faces[] = {DefaultFaceName(), QString::fromUtf8("ＭＳ Ｐゴシック"), QStringLiteral("MS UI Gothic")};
  const int heights[] = {8, 12, 13, 30, 66, 68, 70, 74, 100, 151};
  for (const QString& face : faces) {
    canvas.Font.SetName(face);
    for (int height : heights) {
      SCOPED_TRACE(::testing::Message() << face.toStdString() << " at " << height);
      canvas.Font.SetHeight(height);
      EXPECT_EQ(canvas.TextHeight(QStringLiteral("15")), height);
      EXPECT_EQ(canvas.TextHeight(QStringLiteral("*")), height);
      const int em = canvas.Font.EmPixels();
      EXPECT_LE(NaturalCellHeight(MakeQtFont(face, em)), height);
      EXPECT_GT(NaturalCellHeight(MakeQtFont(face, em + 1)), height);
    }
  }
}

// The heights the game draws at need no spare pixel: the face's own cell is exactly right.
TEST_F(Text, GameHeightsAreTheFacesOwnCell) {
  ASSERT_EQ(DefaultFaceName(), QStringLiteral("IPAPGothic"))
      << "IPA P Gothic is not installed (Debian package fonts-ipafont-gothic)";
  for (int height : {30, 66, 70}) {
    canvas.Font.SetHeight(height);
    EXPECT_EQ(NaturalCellHeight(canvas.Font.QtFont()), height);
  }
}

// A negative height is the em: the cell, which adds the room above and below, comes out taller.
TEST_F(Text, NegativeHeightIsTheEm) {
  for (int em : {12, 30, 70}) {
    canvas.Font.SetHeight(-em);
    const int cell = canvas.TextHeight(QStringLiteral("8"));
    const int widthAtEm = canvas.TextWidth(QStringLiteral("8888"));
    canvas.Font.SetHeight(em);
    const int widthAtCell = canvas.TextWidth(QStringLiteral("8888"));
    EXPECT_GT(cell, em);
    EXPECT_LT(cell, em * 3 / 2);
    EXPECT_LT(widthAtCell, widthAtEm) << "a cell of " << em << " needs an em below " << em;
  }
}

TEST_F(Text, GameFacesAreTheDefaultFace) {
  if (QFontDatabase::families().contains(QStringLiteral("IPAPGothic"))) {
    EXPECT_EQ(DefaultFaceName(), QStringLiteral("IPAPGothic"));
  }
  EXPECT_EQ(canvas.Font.Name(), DefaultFaceName());
  for (const char* name : {"ＭＳ Ｐゴシック", "MS PGothic", "MS UI Gothic"}) {
    canvas.Font.SetName(QString::fromUtf8(name));
    EXPECT_EQ(QFontInfo(canvas.Font.QtFont()).family(), DefaultFaceName()) << name;
  }
}

// A solid brush fills exactly the text cell, advance wide and cell high, from (x, y); the glyphs
// lie inside it.
TEST_F(Text, SolidBrushFillsTheCell) {
  const QString text = QStringLiteral("Ag15");
  canvas.Font.SetHeight(40);
  canvas.Brush.SetColor(kBox);
  const int x = 25, y = 30;
  canvas.TextOut(x, y, text);

  const QRect cell(x, y, canvas.TextWidth(text), canvas.TextHeight(text));
  EXPECT_EQ(InkBox(canvas, WholePicture(), kPaper), cell);
  EXPECT_FALSE(InkBox(canvas, cell, kBox).isNull());
  bool fullInk = false;
  ForEachPixel(canvas, cell, [&](int, int, TColor c) { fullInk |= c == kInk; });
  EXPECT_TRUE(fullInk);
}

// A clear brush draws the glyphs only: paper shows around them, and they stay in the cell.
TEST_F(Text, ClearBrushDrawsOnlyGlyphs) {
  const QString text = QStringLiteral("Ag15");
  canvas.Font.SetHeight(40);
  canvas.Brush.SetStyle(TBrushStyle::Clear);
  const int x = 25, y = 30;
  canvas.TextOut(x, y, text);

  const QRect cell(x, y, canvas.TextWidth(text), canvas.TextHeight(text));
  const QRect ink = InkBox(canvas, WholePicture(), kPaper);
  ASSERT_FALSE(ink.isNull());
  EXPECT_TRUE(cell.contains(ink)) << "ink " << ink.x() << "," << ink.y() << " " << ink.width() << "x" << ink.height();
  EXPECT_EQ(canvas.Pixels(x, y), kPaper);
  EXPECT_EQ(canvas.Pixels(cell.right(), cell.bottom()), kPaper);
}

TEST_F(Text, MovesWithItsPoint) {
  canvas.Font.SetHeight(30);
  canvas.Brush.SetStyle(TBrushStyle::Clear);
  canvas.TextOut(20, 20, QStringLiteral("5"));
  const QRect first = InkBox(canvas, WholePicture(), kPaper);
  SetUp();
  canvas.Brush.SetStyle(TBrushStyle::Clear);
  canvas.TextOut(27, 61, QStringLiteral("5"));
  EXPECT_EQ(InkBox(canvas, WholePicture(), kPaper), first.translated(7, 41));
}

// An escapement of -90 degrees runs the text straight down from its point, with the cell's
// bottom turned to the left. Changing the colour keeps the turn.
TEST_F(Text, EscapementTurnsAboutThePoint) {
  const QString text = QStringLiteral("1234");
  canvas.Brush.SetStyle(TBrushStyle::Clear);
  canvas.Font.SetHeight(30);
  const int width = canvas.TextWidth(text), height = canvas.TextHeight(text);
  const int x = 150, y = 40;

  canvas.Font.SetEscapement(-900);
  canvas.Font.SetColor(kInk);
  canvas.TextOut(x, y, text);
  const QRect turned = InkBox(canvas, WholePicture(), kPaper);
  EXPECT_TRUE(QRect(x - height, y, height + 1, width + 1).contains(turned))
      << turned.x() << "," << turned.y() << " " << turned.width() << "x" << turned.height();
  EXPECT_GT(turned.height(), turned.width());
}

// Setting the face or the height makes a new font, level again.
TEST_F(Text, NewFaceOrHeightEndsTheTurn) {
  const QString text = QStringLiteral("1234");
  canvas.Font.SetHeight(30);
  const int width = canvas.TextWidth(text), height = canvas.TextHeight(text);
  const int x = 150, y = 40;
  for (auto change : {+[](TFont& f) { f.SetHeight(30); }, +[](TFont& f) { f.SetName(DefaultFaceName()); }}) {
    SetUp();
    canvas.Brush.SetStyle(TBrushStyle::Clear);
    canvas.Font.SetEscapement(-900);
    change(canvas.Font);
    canvas.TextOut(x, y, text);
    const QRect plain = InkBox(canvas, WholePicture(), kPaper);
    EXPECT_TRUE(QRect(x, y, width, height).contains(plain));
    EXPECT_GT(plain.width(), plain.height());
  }
}

}  // namespace
}  // namespace tilemoor
