#include "GridKeyboard.h"

#include <QKeyEvent>
#include <QMetaObject>
#include <algorithm>

#include "AccessibleGridTable.h"
#include "Image.h"
#include "ScreenReaderWatch.h"

namespace tilemoor {

GridKeyboard::GridKeyboard(TImage* control) : QObject(control) {
  control->installEventFilter(this);
  const ScreenReaderWatch& watch = ScreenReaderWatch::Instance();
  connect(&watch, &ScreenReaderWatch::ScreenReaderRunningChanged, this, &GridKeyboard::FollowScreenReader);
  FollowScreenReader(watch.ScreenReaderRunning());
}

TImage* GridKeyboard::Control() const { return static_cast<TImage*>(parent()); }

AccessibleGridTable* GridKeyboard::Table() const { return AccessibleGridTable::Of(Control()); }

// The picture is in the tab chain only while a screen reader runs. Should it stop while the
// picture has the focus, the focus goes on to the next control that takes it.
void GridKeyboard::FollowScreenReader(bool running) {
  TImage* control = Control();
  control->setFocusPolicy(running ? Qt::TabFocus : Qt::NoFocus);
  if (running || !control->hasFocus()) return;
  for (QWidget* w = control->nextInFocusChain(); w != control; w = w->nextInFocusChain()) {
    if ((w->focusPolicy() & Qt::TabFocus) && w->isEnabled() && w->isVisible()) {
      w->setFocus(Qt::TabFocusReason);
      return;
    }
  }
  control->clearFocus();
}

bool GridKeyboard::eventFilter(QObject* watched, QEvent* event) {
  // Only these two are ours; the rest (those of a picture being destroyed among them) pass by
  // without a question to its view.
  if (watched != parent() || (event->type() != QEvent::FocusIn && event->type() != QEvent::KeyPress)) return false;
  const AccessibleGridTable* table = Table();
  const DescribedGrid* grid = table ? table->Grid() : nullptr;
  if (!grid || grid->Count() == 0) return false;
  switch (event->type()) {
    case QEvent::FocusIn: {
      const QPoint start = grid->grid.cursorStart ? grid->grid.cursorStart() : QPoint(1, 1);
      PlaceCursor(grid->IndexOf(start.x(), start.y()));
      return false;
    }
    case QEvent::KeyPress: {
      const int key = static_cast<QKeyEvent*>(event)->key();
      if (key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Space) {
        PressCell(Control(), *grid, cursor_);
        return true;
      }
      return MoveCursor(key);
    }
    default: return false;
  }
}

// The cursor goes to cell `index`: the focus frame follows, and screen readers hear of the cell
// once Qt has told them the picture itself took the focus.
void GridKeyboard::PlaceCursor(int index) {
  const DescribedGrid* grid = Table()->Grid();
  if (!grid->Holds(index)) return;
  cursor_ = index;
  Control()->SetFocusFrame(grid->Rect(index));
  QMetaObject::invokeMethod(
      this,
      [this, index] {
        if (cursor_ != index || !Control()->hasFocus() || !ScreenReaderWatch::Instance().ScreenReaderRunning()) return;
        if (AccessibleGridTable* table = Table()) Announce(table->child(index), QAccessible::Focus);
      },
      Qt::QueuedConnection);
}

// An arrow key moves the cursor one cell, and not past the grid's edge; other keys are not ours.
bool GridKeyboard::MoveCursor(int key) {
  const DescribedGrid* grid = Table()->Grid();
  int col = grid->ColOf(cursor_);
  int row = grid->RowOf(cursor_);
  switch (key) {
    case Qt::Key_Left: col = std::max(col - 1, 1); break;
    case Qt::Key_Right: col = std::min(col + 1, grid->grid.columns); break;
    case Qt::Key_Up: row = std::max(row - 1, 1); break;
    case Qt::Key_Down: row = std::min(row + 1, grid->grid.rows); break;
    default: return false;
  }
  if (grid->IndexOf(col, row) != cursor_) PlaceCursor(grid->IndexOf(col, row));
  return true;
}

}  // namespace tilemoor
