/*
 * A push button that forwards Qt's clicked signal to a plain callback, so Enter takes the same
 * path as the mouse and Space.
 */
#include "Button.h"

#include <QKeyEvent>

namespace tilemoor {

TButton::TButton(QWidget* parent, const QString& caption, int left, int top, int width, int height)
    : QPushButton(caption, parent) {
  setGeometry(left, top, width, height);
  setFocusPolicy(Qt::StrongFocus);
  connect(this, &QPushButton::clicked, this, [this] {
    if (OnClick) OnClick();
  });
}

void TButton::keyPressEvent(QKeyEvent* event) {
  // Repeats from a held Enter key do not click here.
  if (!event->isAutoRepeat() && (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)) {
    click();
    return;
  }
  QPushButton::keyPressEvent(event);
}

}  // namespace tilemoor
