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
    piece.length = upright ? font.CellHeight() : font.Advance(piece.text);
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
    const int spare = cell - font.Advance(piece.text);
    painter.save();
    painter.translate(piece.start, cell - spare / 2);
    painter.rotate(-90);
    painter.drawText(QPoint(0, font.Ascent()), piece.text);
    painter.restore();
  }
}

// Without antialiasing, so every pixel of the area gets exactly the colour.
void FillArea(QPainter& painter, int left, int top, int right, int bottom, TColor color) {
  if (right <= left || bottom <= top) return;
  painter.fillRect(QRect(left, top, right - left, bottom - top), ToQColor(color));
}

void OutlineArea(QPainter& painter, const TPen& pen, int x1, int y1, int x2, int y2) {
  const int width = std::max(pen.Width, 1);
  const int outward = (width - 1) / 2;
  // The ring lies between the outer box and the inner box; four bands paint it.
  const int outerLeft = x1 - outward, outerTop = y1 - outward;
  const int outerRight = x2 + outward, outerBottom = y2 + outward;
  const int innerLeft = outerLeft + width, innerTop = outerTop + width;
  const int innerRight = outerRight - width, innerBottom = outerBottom - width;
  if (innerLeft >= innerRight || innerTop >= innerBottom) {
    FillArea(painter, outerLeft, outerTop, outerRight, outerBottom, pen.Color);
    return;
  }
  FillArea(painter, outerLeft, outerTop, outerRight, innerTop, pen.Color);
  FillArea(painter, outerLeft, innerBottom, outerRight, outerBottom, pen.Color);
  FillArea(painter, outerLeft, innerTop, innerLeft, innerBottom, pen.Color);
  FillArea(painter, innerRight, innerTop, outerRight, innerBottom, pen.Color);
}

void PaintRectangle(QImage& picture, const TCanvas::RectangleOp& op) {
  QPainter painter(&picture);
  if (op.brush.Style() == TBrushStyle::Solid) FillArea(painter, op.x1, op.y1, op.x2, op.y2, op.brush.Color());
  OutlineArea(painter, op.pen, op.x1, op.y1, op.x2, op.y2);
}

// The text cell turned about its reference point, filled first when the brush is solid.
void PaintText(QImage& picture, const TCanvas::TextOp& op) {
  QPainter painter(&picture);
  painter.translate(op.x, op.y);
  if (op.font.Escapement() != 0) painter.rotate(-op.font.Escapement() / 10.0);
  if (op.brush.Style() == TBrushStyle::Solid) {
    painter.fillRect(QRect(0, 0, op.width, op.font.CellHeight()), ToQColor(op.brush.Color()));
  }
  painter.setFont(op.font.QtFont());
  painter.setPen(ToQColor(op.font.Color()));
  if (op.font.IsVertical()) {
    DrawVerticalLine(painter, op.font, op.text);
  } else {
    painter.drawText(QPoint(0, op.font.Ascent()), op.text);
  }
}

void PaintLine(QImage& picture, const TCanvas::LineOp& op) {
  QPainter painter(&picture);
  painter.setPen(
      QPen(ToQColor(op.pen.Color), std::max(op.pen.Width, 1), Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
  painter.drawLine(op.from, op.to);
}

}  // namespace

TCanvas::TCanvas(QImage& picture) : picture_(picture) {}

void TCanvas::Rectangle(int x1, int y1, int x2, int y2) {
  if (x2 <= x1 || y2 <= y1) return;
  Remember(RectangleOp{x1, y1, x2, y2, Pen, Brush});
  Changed();
}

void TCanvas::TextOut(int x, int y, const QString& text) {
  Remember(TextOp{x, y, text, TextWidth(text), Font, Brush});
  Changed();
}

int TCanvas::TextWidth(const QString& text) const {
  if (!Font.IsVertical()) return Font.Advance(text);
  const std::vector<VerticalPiece> pieces = LayOutVertically(Font, text);
  return pieces.empty() ? 0 : pieces.back().start + pieces.back().length;
}

int TCanvas::TextHeight(const QString&) const { return Font.CellHeight(); }

void TCanvas::MoveTo(int x, int y) { penPos_ = QPoint(x, y); }

void TCanvas::LineTo(int x, int y) {
  const QPoint to(x, y);
  Remember(LineOp{penPos_, to, Pen});
  penPos_ = to;
  Changed();
}

TColor TCanvas::Pixels(int x, int y) const {
  const qreal ratio = picture_.devicePixelRatio();
  return FromQRgb(picture_.pixel(qFloor(x * ratio), qFloor(y * ratio)));
}

// Operations beyond this many since the picture was last covered whole are not remembered; the
// picture is then scaled instead of drawn again when its pixel ratio changes.
constexpr std::size_t kMostRemembered = 4096;

void TCanvas::Remember(Operation operation) {
  if (const auto* rect = std::get_if<RectangleOp>(&operation)) {
    const qreal ratio = picture_.devicePixelRatio();
    const bool coversAll = rect->brush.Style() == TBrushStyle::Solid && rect->x1 <= 0 && rect->y1 <= 0 &&
                           rect->x2 * ratio >= picture_.width() && rect->y2 * ratio >= picture_.height();
    if (coversAll) {
      record_.clear();
      recordOverflowed_ = false;
    }
  }
  Paint(operation);
  if (recordOverflowed_) return;
  if (record_.size() >= kMostRemembered) {
    record_.clear();
    record_.shrink_to_fit();
    recordOverflowed_ = true;
    return;
  }
  record_.push_back(std::move(operation));
}

void TCanvas::Paint(const Operation& operation) {
  if (const auto* rect = std::get_if<RectangleOp>(&operation)) {
    PaintRectangle(picture_, *rect);
  } else if (const auto* text = std::get_if<TextOp>(&operation)) {
    PaintText(picture_, *text);
  } else {
    PaintLine(picture_, std::get<LineOp>(operation));
  }
}

void TCanvas::RepaintAll() {
  picture_.fill(ToQColor(clWhite));
  for (const Operation& operation : record_) Paint(operation);
}

void TCanvas::Changed() {
  if (OnChange) OnChange();
}

}  // namespace tilemoor
