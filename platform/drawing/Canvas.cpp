/*
 * Paints rectangles, text and lines onto a borrowed image and remembers them so the picture can be
 * drawn again. Each drawing call packs its arguments with copies of the current attributes into an
 * operation, which PaintAndRecord paints and stores, so later changes to the pen, brush or font
 * leave the record untouched. The image must outlive the canvas.
 */
#include "Canvas.h"

#include <QtMath>
#include <utility>

#include "PaintOperation.h"
#include "VerticalText.h"

namespace tilemoor {

TCanvas::TCanvas(QImage& picture) : picture_(picture) {}

void TCanvas::Rectangle(int x1, int y1, int x2, int y2) {
  if (x2 <= x1 || y2 <= y1) return;
  PaintAndRecord(RectangleOp{x1, y1, x2, y2, Pen, Brush});
  Changed();
}

void TCanvas::TextOut(int x, int y, const QString& text) {
  PaintAndRecord(TextOp{x, y, text, TextWidth(text), Font, Brush});
  Changed();
}

int TCanvas::TextWidth(const QString& text) const {
  return Font.IsVertical() ? VerticalAdvance(Font, text) : Font.Advance(text);
}

int TCanvas::TextHeight(const QString&) const { return Font.CellHeight(); }

void TCanvas::MoveTo(int x, int y) { penPos_ = QPoint(x, y); }

void TCanvas::LineTo(int x, int y) {
  const QPoint to(x, y);
  PaintAndRecord(LineOp{penPos_, to, Pen});
  penPos_ = to;
  Changed();
}

TColor TCanvas::Pixels(int x, int y) const {
  const qreal ratio = picture_.devicePixelRatio();
  return FromQRgb(picture_.pixel(qFloor(x * ratio), qFloor(y * ratio)));
}

bool TCanvas::CoversThePicture(const Operation& operation) const {
  const auto* rect = std::get_if<RectangleOp>(&operation);
  if (rect == nullptr || rect->brush.Style() != TBrushStyle::Solid) return false;
  // The rectangle is logical and the image size is in device pixels: at ratio 1.5 a 600-pixel-wide
  // image needs x2 of at least 400.
  const qreal ratio = picture_.devicePixelRatio();
  return rect->x1 <= 0 && rect->y1 <= 0 && rect->x2 * ratio >= picture_.width() &&
         rect->y2 * ratio >= picture_.height();
}

void TCanvas::PaintAndRecord(Operation operation) {
  if (CoversThePicture(operation)) {
    record_.clear();
    recordGivenUp_ = false;
  }
  PaintOperation(picture_, operation);
  if (recordGivenUp_) return;
  // The 4097th operation is still painted above, but the record no longer tells the whole picture
  // and is dropped.
  if (record_.size() >= kMostRecorded) {
    GiveUpRecord();
    return;
  }
  record_.push_back(std::move(operation));
}

void TCanvas::GiveUpRecord() {
  record_.clear();
  record_.shrink_to_fit();
  recordGivenUp_ = true;
}

void TCanvas::RepaintAll() {
  picture_.fill(ToQColor(clWhite));
  for (const Operation& operation : record_) PaintOperation(picture_, operation);
}

void TCanvas::Changed() {
  if (OnChange) OnChange();
}

}  // namespace tilemoor
