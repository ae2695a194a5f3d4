#include "Canvas.h"

#include <QPainter>
#include <QPen>
#include <QRect>
#include <QtMath>
#include <algorithm>
#include <iterator>
#include <vector>

namespace tilemoor {
namespace {

// East Asian wide and full-width characters: ideographs, kana, hangul, CJK punctuation and the
// full-width forms. In vertical writing these stand upright; everything else lies along the line.
bool StandsUprightInVerticalText(char32_t c) {
  struct Range {
    char32_t first, last;
  };
  static constexpr Range kUpright[] = {
      {0x1100, 0x115F}, {0x2E80, 0x303E}, {0x3041, 0x33FF}, {0x3400, 0x4DBF},
      {0x4E00, 0x9FFF}, {0xA000, 0xA4CF}, {0xAC00, 0xD7A3}, {0xF900, 0xFAFF},
      {0xFE30, 0xFE4F}, {0xFF00, 0xFF60}, {0xFFE0, 0xFFE6}, {0x20000, 0x3FFFD},
  };
  return std::any_of(std::begin(kUpright), std::end(kUpright),
                     [c](const Range& r) { return c >= r.first && c <= r.last; });
}

// A stretch of a vertical line: one upright character, or a run of characters lying along it.
struct VerticalPiece {
  QString text;
  bool upright = false;
  int start = 0;   // from the reference point along the line
  int length = 0;  // along the line
};

// Splits a line in a vertical font into its pieces. An upright character takes a square of the
// font's cell height; a lying run takes its advance.
std::vector<VerticalPiece> LayOutVertically(const TFont& font, const QString& text) {
  std::vector<VerticalPiece> pieces;
  for (const char32_t c : text.toUcs4()) {
    const bool upright = StandsUprightInVerticalText(c);
    if (upright || pieces.empty() || pieces.back().upright) {
      const int start = pieces.empty() ? 0 : pieces.back().start + pieces.back().length;
      pieces.push_back({QString(), upright, start, 0});
    }
    VerticalPiece& piece = pieces.back();
    piece.text += QString::fromUcs4(&c, 1);
    piece.length = upright ? font.CellHeight() : font.Metrics().horizontalAdvance(piece.text);
  }
  return pieces;
}

// Draws a vertical line in the frame of its text cell: the line runs along x from 0, the cell
// spans y from 0 to the cell height. An upright character is turned a quarter counterclockwise
// and centred across the cell, its top toward the start of the line.
void DrawVerticalLine(QPainter& painter, const TFont& font, const QString& text) {
  const int cell = font.CellHeight();
  for (const VerticalPiece& piece : LayOutVertically(font, text)) {
    if (!piece.upright) {
      painter.drawText(QPoint(piece.start, font.Ascent()), piece.text);
      continue;
    }
    const int spare = cell - font.Metrics().horizontalAdvance(piece.text);
    painter.save();
    painter.translate(piece.start, cell - spare / 2);
    painter.rotate(-90);
    painter.drawText(QPoint(0, font.Ascent()), piece.text);
    painter.restore();
  }
}

}  // namespace

TCanvas::TCanvas(QImage& picture) : picture_(picture) {}

void TCanvas::FillArea(QPainter& painter, int left, int top, int right, int bottom, TColor color) {
  if (right <= left || bottom <= top) return;
  painter.fillRect(QRect(left, top, right - left, bottom - top), ToQColor(color));
}

void TCanvas::OutlineArea(QPainter& painter, int x1, int y1, int x2, int y2) {
  const int width = std::max(Pen.Width, 1);
  const int outward = (width - 1) / 2;
  // The ring lies between the outer box and the inner box; four bands paint it.
  const int outerLeft = x1 - outward, outerTop = y1 - outward;
  const int outerRight = x2 + outward, outerBottom = y2 + outward;
  const int innerLeft = outerLeft + width, innerTop = outerTop + width;
  const int innerRight = outerRight - width, innerBottom = outerBottom - width;
  if (innerLeft >= innerRight || innerTop >= innerBottom) {
    FillArea(painter, outerLeft, outerTop, outerRight, outerBottom, Pen.Color);
    return;
  }
  FillArea(painter, outerLeft, outerTop, outerRight, innerTop, Pen.Color);
  FillArea(painter, outerLeft, innerBottom, outerRight, outerBottom, Pen.Color);
  FillArea(painter, outerLeft, innerTop, innerLeft, innerBottom, Pen.Color);
  FillArea(painter, innerRight, innerTop, outerRight, innerBottom, Pen.Color);
}

void TCanvas::Rectangle(int x1, int y1, int x2, int y2) {
  if (x2 <= x1 || y2 <= y1) return;
  QPainter painter(&picture_);
  if (Brush.Style() == TBrushStyle::Solid) FillArea(painter, x1, y1, x2, y2, Brush.Color());
  OutlineArea(painter, x1, y1, x2, y2);
  painter.end();
  Changed();
}

void TCanvas::TextOut(int x, int y, const QString& text) {
  QPainter painter(&picture_);
  painter.translate(x, y);
  if (Font.Escapement() != 0) painter.rotate(-Font.Escapement() / 10.0);
  if (Brush.Style() == TBrushStyle::Solid) {
    painter.fillRect(QRect(0, 0, TextWidth(text), Font.CellHeight()), ToQColor(Brush.Color()));
  }
  painter.setFont(Font.QtFont());
  painter.setPen(ToQColor(Font.Color()));
  if (Font.IsVertical()) {
    DrawVerticalLine(painter, Font, text);
  } else {
    painter.drawText(QPoint(0, Font.Ascent()), text);
  }
  painter.end();
  Changed();
}

int TCanvas::TextWidth(const QString& text) const {
  if (!Font.IsVertical()) return Font.Metrics().horizontalAdvance(text);
  const std::vector<VerticalPiece> pieces = LayOutVertically(Font, text);
  return pieces.empty() ? 0 : pieces.back().start + pieces.back().length;
}

int TCanvas::TextHeight(const QString&) const { return Font.CellHeight(); }

void TCanvas::MoveTo(int x, int y) { penPos_ = QPoint(x, y); }

void TCanvas::LineTo(int x, int y) {
  const QPoint to(x, y);
  QPainter painter(&picture_);
  painter.setPen(QPen(ToQColor(Pen.Color), std::max(Pen.Width, 1), Qt::SolidLine, Qt::RoundCap,
                      Qt::RoundJoin));
  painter.drawLine(penPos_, to);
  painter.end();
  penPos_ = to;
  Changed();
}

TColor TCanvas::Pixels(int x, int y) const {
  const qreal ratio = picture_.devicePixelRatio();
  return FromQRgb(picture_.pixel(qFloor(x * ratio), qFloor(y * ratio)));
}

void TCanvas::Changed() {
  if (OnChange) OnChange();
}

}  // namespace tilemoor
