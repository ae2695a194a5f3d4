#include "Form.h"

#include <QAbstractNativeEventFilter>
#include <QEvent>
#include <QGuiApplication>
#include <QScreen>
#include <algorithm>
#include <utility>
#include <vector>

#include "Font.h"
#include "X11Window.h"

namespace tilemoor {

TForm::TForm(const QString& caption) : QWidget(nullptr, Qt::Window | Qt::FramelessWindowHint) {
  setWindowTitle(caption);
  setAttribute(Qt::WA_DeleteOnClose, false);
  // The button face colour behind the controls, like any dialog of the desktop.
  QPalette pal = palette();
  pal.setColor(QPalette::Window, pal.color(QPalette::Button));
  setPalette(pal);
  setAutoFillBackground(true);
  destructionWatch_ = WatchForDestruction(*this, [this] { close(); });
}

TForm::~TForm() = default;

void TForm::SetClientWidth(int w) { setFixedSize(w, height()); }

void TForm::SetClientHeight(int h) { setFixedSize(width(), h); }

void TForm::showEvent(QShowEvent* event) {
  if (!centred_) {
    centred_ = true;
    AskForAFixedWindow(*this);
    CentreOnDesktop();
    FocusFirstControl();
  }
  QWidget::showEvent(event);
}

// Window managers may put a window in fullscreen or maximise it whatever its hints say (openbox
// offers fullscreen to every normal window): the window goes back to its size and place. The
// manager's move to the screen's corner may reach us after the new state, or not at all: the
// window asks for its place now, and once more at the next move away from it.
void TForm::changeEvent(QEvent* event) {
  QWidget::changeEvent(event);
  if (event->type() != QEvent::WindowStateChange) return;
  const Qt::WindowStates refused = Qt::WindowFullScreen | Qt::WindowMaximized;
  if (!(windowState() & refused)) return;
  setWindowState(windowState() & ~refused);
  if (!centred_) return;
  PlaceWindowAt(*this, placed_);
  returning_ = true;
}

void TForm::moveEvent(QMoveEvent* event) {
  QWidget::moveEvent(event);
  if (returning_ && pos() != placed_) {
    returning_ = false;
    PlaceWindowAt(*this, placed_);
  }
}

void TForm::SetFont(const QString& face, int height) {
  TFont font;
  font.SetName(face);
  font.SetHeight(height);
  setFont(font.QtFont());
}

void TForm::SetTabOrder(std::initializer_list<QWidget*> controls) {
  std::vector<std::pair<QWidget*, Qt::FocusPolicy>> policies;
  for (QWidget* w : controls) {
    policies.emplace_back(w, w->focusPolicy());
    if (w->focusPolicy() == Qt::NoFocus) w->setFocusPolicy(Qt::TabFocus);
  }
  for (auto w = controls.begin(); w + 1 < controls.end(); ++w) setTabOrder(*w, *(w + 1));
  for (auto [w, policy] : policies) w->setFocusPolicy(policy);
}

// The first control in the tab order starts with the keyboard focus.
void TForm::FocusFirstControl() {
  if (focusWidget() != nullptr) return;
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
  placed_ = QPoint(std::max(x, 0), std::max(y, 0));
  move(placed_);
}

}  // namespace tilemoor
