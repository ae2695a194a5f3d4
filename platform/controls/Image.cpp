#include "Image.h"

#include <QAccessible>
#include <QMouseEvent>
#include <QPainter>
#include <cmath>

#include "Bitmap.h"

namespace tilemoor {
namespace {

// Where the pointer is, in logical pixels. On a dense screen the platform reports positions in
// fractions of a logical pixel, but Qt hands a child widget its position rounded to whole ones
// (at scale 2, device pixel 199 is 99.5 and would arrive as 100, in the next cell). The exact
// position is still in the event: as the position in the window, or, on the first movement
// into the picture from a button (which Qt reports without a position in the window), as the
// global one. The first of them that lies within half a pixel of the rounded position is it;
// events made by hand, which carry their own position in both, keep it.
QPointF ExactPosition(const QWidget& widget, const QMouseEvent& event) {
  const QPointF rounded = event.position();
  for (const QPointF exact :
       {widget.mapFrom(widget.window(), event.scenePosition()), widget.mapFromGlobal(event.globalPosition())}) {
    if (std::abs(exact.x() - rounded.x()) <= 0.5 && std::abs(exact.y() - rounded.y()) <= 0.5) return exact;
  }
  return rounded;
}

// The logical pixel the pointer is over: at scale 2, device pixels 198 and 199 (99 and 99.5)
// are both pixel 99, as the cell rule's division wants them. Flooring keeps positions left of or
// above the picture outside it.
QPoint LogicalPixel(const QWidget& widget, const QMouseEvent& event) {
  const QPointF position = ExactPosition(widget, event);
  return QPoint(static_cast<int>(std::floor(position.x())), static_cast<int>(std::floor(position.y())));
}

bool IsPointerEvent(QEvent::Type type) {
  switch (type) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
    case QEvent::Wheel: return true;
    default: return false;
  }
}

// The focus frame: a white ring with a black line inside it, which shows on the black squares,
// the grey gaps and the tiles' colours alike.
constexpr int kFocusRingWidth = 3;
const QColor kFocusRingColor = Qt::white;
const QColor kFocusEdgeColor = Qt::black;

}  // namespace

TImage::TImage(QWidget* parent, int left, int top, int width, int height) : QWidget(parent) {
  setGeometry(left, top, width, height);
  setMouseTracking(true);  // movements are reported without a button held
  setFocusPolicy(Qt::NoFocus);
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

bool TImage::event(QEvent* event) {
  if (!enabled_ && IsPointerEvent(event->type())) return true;  // swallowed, as by a disabled widget
  // Qt tells widgets that their window went to another screen; from Qt 6.6 on, also that the
  // ratio changed on the same screen.
  if (event->type() == QEvent::ScreenChangeInternal
#if QT_VERSION >= QT_VERSION_CHECK(6, 6, 0)
      || event->type() == QEvent::DevicePixelRatioChange
#endif
  ) {
    FollowPixelRatio();
  }
  return QWidget::event(event);
}

void TImage::FollowPixelRatio() {
  if (picture_ && picture_->DevicePixelRatio() != devicePixelRatioF()) {
    picture_->SetDevicePixelRatio(devicePixelRatioF());
  }
}

void TImage::paintEvent(QPaintEvent* event) {
  FollowPixelRatio();  // however the change came about, never show a picture at the old ratio
  QPainter painter(this);
  if (picture_) {
    painter.drawImage(QPointF(0, 0), picture_->Image());
  } else {
    painter.fillRect(event->rect(), palette().color(QPalette::Window));
  }
  if (hasFocus() && !focusFrame_.isEmpty()) PaintFocusFrame(painter);
}

void TImage::PaintFocusFrame(QPainter& painter) const {
  const QRect ring = focusFrame_;
  painter.setBrush(Qt::NoBrush);
  for (int i = 0; i < kFocusRingWidth; ++i) {
    painter.setPen(QPen(kFocusRingColor, 1));
    painter.drawRect(ring.adjusted(i, i, -i - 1, -i - 1));
  }
  painter.setPen(QPen(kFocusEdgeColor, 1));
  painter.drawRect(ring.adjusted(kFocusRingWidth, kFocusRingWidth, -kFocusRingWidth - 1, -kFocusRingWidth - 1));
}

void TImage::SetFocusFrame(const QRect& frame) {
  if (frame == focusFrame_) return;
  if (hasFocus()) update(focusFrame_);
  focusFrame_ = frame;
  if (hasFocus()) update(focusFrame_);
}

void TImage::focusInEvent(QFocusEvent* event) {
  update(focusFrame_);
  QWidget::focusInEvent(event);
}

void TImage::focusOutEvent(QFocusEvent* event) {
  update(focusFrame_);
  QWidget::focusOutEvent(event);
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
  const bool click = pressed_ && rect().contains(LogicalPixel(*this, *event));
  pressed_ = false;
  if (click && OnClick) OnClick();
}

void TImage::mouseMoveEvent(QMouseEvent* event) {
  if (OnMouseMove) {
    const QPoint at = LogicalPixel(*this, *event);
    OnMouseMove(at.x(), at.y());
  }
}

void TImage::SetEnabled(bool enabled) {
  if (enabled == enabled_) return;
  enabled_ = enabled;
  pressed_ = false;
  ShowCursorForState();
  QAccessible::State changed;
  changed.disabled = true;
  QAccessibleStateChangeEvent event(this, changed);
  QAccessible::updateAccessibility(&event);
}

void TImage::ShowCursorForState() { setCursor(enabled_ ? Qt::PointingHandCursor : Qt::ArrowCursor); }

}  // namespace tilemoor
