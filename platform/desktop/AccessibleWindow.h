#pragma once

#include <QAccessibleWidget>
#include <QString>
#include <functional>

#include "AccessibleLeaf.h"

namespace tilemoor {

class TForm;
class TPanel;

// What screen readers see of a window: its controls, then two lines of text that only they see,
// its status line and its news. Qt makes it on the first question about the window and keeps it
// as long as the window lives; the status line's source and what screen readers were told live
// here, in the window's one accessible view.
class AccessibleWindow : public QAccessibleWidget {
 public:
  explicit AccessibleWindow(TForm* form);

  // The view Qt keeps of `window`, or none when the window has another view.
  static AccessibleWindow* Of(TForm* window);

  // The status line reads what `status` says whenever it is read.
  void DescribeStatus(std::function<QString()> status);
  // Tells screen readers if the status line changed since it was last told or described, and
  // has them speak `news` (unless it is empty). Nothing reaches them while the bus is off.
  void Announce(const QString& news);

  QString Status() const { return status_ ? status_() : QString(); }
  const QString& News() const { return news_; }

  int childCount() const override { return ControlCount() + kLines; }
  QAccessibleInterface* child(int index) const override;
  int indexOfChild(const QAccessibleInterface* child) const override;

 private:
  static constexpr int kLines = 2;  // the status line, then the news
  int ControlCount() const { return QAccessibleWidget::childCount(); }
  QAccessibleInterface* Line(int line) const;

  std::function<QString()> status_;
  QString announcedStatus_;
  QString news_;
  mutable OwnedInterfaces lines_;
};

// The panel reads as its one line of text.
class AccessiblePanel : public QAccessibleWidget {
 public:
  explicit AccessiblePanel(TPanel* panel);
  QString text(QAccessible::Text t) const override;
};

}  // namespace tilemoor
