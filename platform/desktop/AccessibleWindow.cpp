/*
 * Shows a window to screen readers as its ordinary controls followed by a status line and a news
 * line, and a panel as its caption. The lines hold no text: each asks the window's view when it is
 * read. Announce therefore updates the view first and then raises events on the lines, which are
 * made on first use.
 */
#include "AccessibleWindow.h"

#include "Accessibility.h"
#include "Form.h"
#include "Panel.h"

namespace tilemoor {
namespace {

// A line of text in a window that only screen readers see: the status line or the news. Made by
// the window's view and deleted with it, so a line never outlives it.
class AccessibleLine : public AccessibleLeaf {
 public:
  AccessibleLine(AccessibleWindow* window, QAccessible::Role role)
      : AccessibleLeaf(static_cast<QWidget*>(window->object())), window_(window), role_(role) {}

  QString text(QAccessible::Text t) const override {
    if (!Owner() || t != QAccessible::Name) return {};
    return role_ == QAccessible::StatusBar ? window_->Status() : window_->News();
  }
  // A line has no place of its own on the screen, so it reports the whole window's extents.
  QRect rect() const override { return Owner() ? QRect(Owner()->mapToGlobal(QPoint(0, 0)), Owner()->size()) : QRect(); }
  QAccessible::Role role() const override { return role_; }
  QAccessible::State state() const override {
    QAccessible::State s;
    s.invalid = Owner() == nullptr;
    s.readOnly = true;
    return s;
  }

 private:
  AccessibleWindow* window_;
  QAccessible::Role role_;
};

// Indexed by line number, so the order must match Line(0) for the status and Line(1) for the news.
constexpr QAccessible::Role kLineRoles[] = {QAccessible::StatusBar, QAccessible::Notification};

}  // namespace

AccessibleWindow::AccessibleWindow(TForm* form) : QAccessibleWidget(form, QAccessible::Window) {}

AccessibleWindow* AccessibleWindow::Of(TForm* window) {
  return dynamic_cast<AccessibleWindow*>(QAccessible::queryAccessibleInterface(window));
}

void AccessibleWindow::DescribeStatus(std::function<QString()> status) {
  status_ = std::move(status);
  announcedStatus_ = Status();
}

void AccessibleWindow::Announce(const QString& news) {
  const QString status = Status();
  const bool statusChanged = status != announcedStatus_;
  // Recorded before the bus is checked, so a change made while it is off is not reported later.
  announcedStatus_ = status;
  if (!AssistiveTechnologyRunning()) return;
  if (statusChanged) tilemoor::Announce(Line(0), QAccessible::NameChanged);
  if (news.isEmpty()) return;
  // Set before the events, since a reader answering them gets the line's name from here.
  news_ = news;
  tilemoor::Announce(Line(1), QAccessible::NameChanged);
  tilemoor::Announce(Line(1), QAccessible::ObjectShow);
}

QAccessibleInterface* AccessibleWindow::Line(int line) const {
  auto* self = const_cast<AccessibleWindow*>(this);
  return lines_.At(static_cast<std::size_t>(line), [self, line] { return new AccessibleLine(self, kLineRoles[line]); });
}

QAccessibleInterface* AccessibleWindow::child(int index) const {
  // With five controls, indices 0 to 4 are theirs, 5 is the status line, 6 the news, and 7 gives
  // null.
  if (index < ControlCount()) return QAccessibleWidget::child(index);
  const int line = index - ControlCount();
  return line < kLines ? Line(line) : nullptr;
}

int AccessibleWindow::indexOfChild(const QAccessibleInterface* child) const {
  const int line = lines_.IndexOf(child);
  return line >= 0 ? ControlCount() + line : QAccessibleWidget::indexOfChild(child);
}

AccessiblePanel::AccessiblePanel(TPanel* panel) : QAccessibleWidget(panel, QAccessible::StaticText) {}

QString AccessiblePanel::text(QAccessible::Text t) const {
  if (t == QAccessible::Name) return static_cast<const TPanel*>(widget())->Caption();
  return QAccessibleWidget::text(t);
}

}  // namespace tilemoor
