/*
 * Shows a picture drawn through a canvas and turns left-button and pointer events into callbacks.
 * The picture is made on the first request for the canvas, and its change callback schedules the
 * repaint that puts it on screen. One flag links press and release, so a click needs both to
 * happen on an enabled widget.
 */
#include "Image.h"

#include <QMouseEvent>
#include <QPainter>

#include "Bitmap.h"

namespace tilemoor {

TImage::TImage(QWidget* parent, int left, int top, int width, int height) : QWidget(parent) {
  setGeometry(left, top, width, height);
  setMouseTracking(true);  // movements are reported without a button held
  setFocusPolicy(Qt::NoFocus);
  // Qt no longer clears the background first, so paintEvent has to fill the area itself while
  // there is no picture.
  setAttribute(Qt::WA_OpaquePaintEvent);
  ShowCursorForState();
}

TImage::~TImage() = default;

TCanvas& TImage::Canvas() {
  if (!picture_) {
    picture_ = std::make_unique<TBitmap>(width(), height());
    picture_->SetDevicePixelRatio(devicePixelRatioF());
    picture_->OnChange = [this] { update(); };
  }
  return picture_->Canvas();
}

void TImage::paintEvent(QPaintEvent* event) {
  QPainter painter(this);
  if (picture_) {
    painter.drawImage(QPointF(0, 0), picture_->Image());
  } else {
    painter.fillRect(event->rect(), palette().color(QPalette::Window));
  }
}

void TImage::mousePressEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton) pressed_ = true;
}

// A second press within the double-click time arrives here instead of as a press, so its
// release is not a click either.
void TImage::mouseDoubleClickEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton) pressed_ = false;
}

void TImage::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return;
  const bool click = pressed_ && rect().contains(event->position().toPoint());
  // Cleared before the handler runs, so whatever the handler does, it starts with no press
  // pending.
  pressed_ = false;
  if (click && OnClick) OnClick();
}

void TImage::mouseMoveEvent(QMouseEvent* event) {
  if (OnMouseMove) {
    const QPoint at = event->position().toPoint();
    OnMouseMove(at.x(), at.y());
  }
}

void TImage::changeEvent(QEvent* event) {
  if (event->type() == QEvent::EnabledChange) {
    // A disabled widget gets no release, so a press left pending here could turn a later release
    // into a click.
    pressed_ = false;
    ShowCursorForState();
  }
  QWidget::changeEvent(event);
}

void TImage::ShowCursorForState() {
  setCursor(isEnabled() ? Qt::PointingHandCursor : Qt::ArrowCursor);
}

}  // namespace tilemoor
