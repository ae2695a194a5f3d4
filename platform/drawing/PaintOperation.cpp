/*
 * Paints one canvas operation onto a QImage. PaintOperation picks the function for the kind the
 * variant holds, and each one opens its own QPainter, so no pen, font or rotation carries over to
 * the next operation. Rectangles are built from whole-pixel fills, while text and lines go through
 * Qt's own drawing.
 */
#include "PaintOperation.h"

#include <QPainter>
#include <QPen>
#include <QRect>
#include <algorithm>

#include "VerticalText.h"

namespace tilemoor {
namespace {

// Without antialiasing, so every pixel of the area gets exactly the colour.
void FillArea(QPainter& painter, int left, int top, int right, int bottom, TColor color) {
  if (right <= left || bottom <= top) return;
  painter.fillRect(QRect(left, top, right - left, bottom - top), ToQColor(color));
}

// x2 and y2 are exclusive. A 3 pixel pen on x from 10 to 20 covers pixels 9 to 11 and 18 to 20, so
// one pixel lies outside the box on each side.
void OutlineArea(QPainter& painter, const TPen& pen, int x1, int y1, int x2, int y2) {
  const int width = std::max(pen.Width, 1);
  const int outward = (width - 1) / 2;
  // The ring lies between the outer box and the inner box; four bands paint it.
  const int outerLeft = x1 - outward, outerTop = y1 - outward;
  const int outerRight = x2 + outward, outerBottom = y2 + outward;
  const int innerLeft = outerLeft + width, innerTop = outerTop + width;
  const int innerRight = outerRight - width, innerBottom = outerBottom - width;
  // No room is left inside, as with a 1 pixel pen on a box 2 pixels wide, so the outer box becomes
  // one solid block.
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
  // Escapement counts counterclockwise, but QPainter turns clockwise for positive degrees: -900
  // becomes 90, and the line runs down the picture.
  if (op.font.Escapement() != 0) painter.rotate(-op.font.Escapement() / 10.0);
  if (op.brush.Style() == TBrushStyle::Solid) {
    painter.fillRect(QRect(0, 0, op.width, op.font.CellHeight()), ToQColor(op.brush.Color()));
  }
  painter.setFont(op.font.QtFont());
  painter.setPen(ToQColor(op.font.Color()));
  if (op.font.IsVertical()) {
    DrawVerticalLine(painter, op.font, op.text);
  } else {
    // drawText takes the baseline, which lies one ascent below the cell's top.
    painter.drawText(QPoint(0, op.font.Ascent()), op.text);
  }
}

void PaintLine(QImage& picture, const TCanvas::LineOp& op) {
  QPainter painter(&picture);
  painter.setPen(QPen(ToQColor(op.pen.Color), std::max(op.pen.Width, 1), Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
  painter.drawLine(op.from, op.to);
}

}  // namespace

void PaintOperation(QImage& picture, const TCanvas::Operation& operation) {
  if (const auto* rect = std::get_if<TCanvas::RectangleOp>(&operation)) {
    PaintRectangle(picture, *rect);
  } else if (const auto* text = std::get_if<TCanvas::TextOp>(&operation)) {
    PaintText(picture, *text);
  } else {
    PaintLine(picture, std::get<TCanvas::LineOp>(operation));
  }
}

}  // namespace tilemoor
