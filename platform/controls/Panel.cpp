/*
 * Sets up a raised Qt frame at the given place and draws the caption over it.
 */
#include "Panel.h"

#include <QPainter>

namespace tilemoor {

TPanel::TPanel(QWidget* parent, const QString& caption, int left, int top, int width, int height)
    : QFrame(parent), caption_(caption) {
  setGeometry(left, top, width, height);
  setFrameStyle(QFrame::Panel | QFrame::Raised);
  setLineWidth(1);
  setFocusPolicy(Qt::NoFocus);
  setAutoFillBackground(true);
}

void TPanel::paintEvent(QPaintEvent* event) {
  QFrame::paintEvent(event);
  QPainter painter(this);
  painter.setPen(palette().color(QPalette::WindowText));
  // contentsRect leaves out the frame's border, so the text is centred between the bevels.
  painter.drawText(contentsRect(), Qt::AlignCenter, caption_);
}

}  // namespace tilemoor
