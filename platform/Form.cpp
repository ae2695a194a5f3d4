/*
 * Builds a frameless top-level window whose place and initial focus are settled once, at its first
 * show. The size must be set before then, because centring uses it and a later show leaves the
 * window where it is.
 */
#include "Form.h"

#include <QGuiApplication>
#include <QScreen>
#include <algorithm>

#include "Font.h"

namespace tilemoor {

TForm::TForm(const QString& caption) : QWidget(nullptr, Qt::Window | Qt::FramelessWindowHint) {
  setWindowTitle(caption);
  setAttribute(Qt::WA_DeleteOnClose, false);
  // The button face colour behind the controls, like any dialog of the desktop.
  QPalette pal = palette();
  pal.setColor(QPalette::Window, pal.color(QPalette::Button));
  setPalette(pal);
  setAutoFillBackground(true);
}

void TForm::SetClientWidth(int w) { setFixedSize(w, height()); }

void TForm::SetClientHeight(int h) { setFixedSize(width(), h); }

void TForm::showEvent(QShowEvent* event) {
  if (!centred_) {
    centred_ = true;
    CentreOnDesktop();
    FocusFirstControl();
  }
  QWidget::showEvent(event);
}

void TForm::SetFont(const QString& face, int height) {
  TFont font;
  font.SetName(face);
  font.SetHeight(height);
  setFont(font.QtFont());
}

// The first control in the tab order starts with the keyboard focus.
void TForm::FocusFirstControl() {
  if (focusWidget() != nullptr) return;
  // The focus chain is a ring, so coming back to this window ends the search. isVisibleTo ignores
  // whether the window itself is showing yet.
  for (QWidget* w = nextInFocusChain(); w != nullptr && w != this; w = w->nextInFocusChain()) {
    if ((w->focusPolicy() & Qt::TabFocus) && w->isEnabled() && w->isVisibleTo(this)) {
      w->setFocus(Qt::TabFocusReason);
      return;
    }
  }
}

void TForm::CentreOnDesktop() {
  const QScreen* screen = QGuiApplication::primaryScreen();
  if (screen == nullptr) return;
  const QRect desktop = screen->virtualGeometry();
  const int x = desktop.x() + (desktop.width() - width()) / 2;
  const int y = desktop.y() + (desktop.height() - height()) / 2;
  // A window larger than the desktop would get a negative offset; clamping keeps its top-left
  // corner reachable. A 640-wide window on a 1920-wide desktop gets x = 640.
  move(std::max(x, 0), std::max(y, 0));
}

}  // namespace tilemoor
