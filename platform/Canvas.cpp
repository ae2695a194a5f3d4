#include "Canvas.h"

#include <QPainter>
#include <QPen>
#include <QRect>
#include <QtMath>
#include <algorithm>

namespace tilemoor {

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
  painter.drawText(QPoint(0, Font.Ascent()), text);
  painter.end();
  Changed();
}

int TCanvas::TextWidth(const QString& text) const {
  return Font.Metrics().horizontalAdvance(text);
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
