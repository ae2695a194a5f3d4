#include "Accessibility.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPointer>
#include <vector>

#include "Form.h"
#include "Image.h"
#include "Panel.h"
#include "ScreenReaderWatch.h"

namespace tilemoor {
namespace {

int CellCount(const AccessibleGrid& grid) { return grid.columns * grid.rows; }
int ColOf(const AccessibleGrid& grid, int index) { return index % grid.columns + 1; }
int RowOf(const AccessibleGrid& grid, int index) { return index / grid.columns + 1; }
int IndexOf(const AccessibleGrid& grid, int col, int row) { return (row - 1) * grid.columns + col - 1; }

void Announce(QAccessibleInterface* target, QAccessible::Event what) {
  if (target == nullptr) return;
  QAccessibleEvent event(target, what);
  QAccessible::updateAccessibility(&event);
}

void PointAndClick(TImage* control, QPoint at);
QPoint CentreOf(const QRect& r) { return r.topLeft() + QPoint(r.width() / 2, r.height() / 2); }

// The grid a picture was described with, what screen readers were last told about it, and its
// keyboard cursor. A child of the picture, so it lives exactly as long.
class GridRecord : public QObject {
  Q_OBJECT

 public:
  GridRecord(TImage* control, AccessibleGrid described);

  AccessibleGrid grid;
  std::vector<QString> announcedNames;  // empty until the first announcement
  QString announcedDescription;
  int cursor = 0;  // the cell the keyboard cursor is on

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  TImage* Control() const { return static_cast<TImage*>(parent()); }
  void FollowScreenReader(bool running);
  void PlaceCursor(int index);
  bool MoveCursor(int key);
  void PressCursorCell();
};

GridRecord* RecordOf(const QWidget* control) {
  return control ? control->findChild<GridRecord*>(QString(), Qt::FindDirectChildrenOnly) : nullptr;
}

QString CellName(const AccessibleGrid& grid, int index) {
  return grid.cellName ? grid.cellName(ColOf(grid, index), RowOf(grid, index)) : QString();
}

QRect CellRect(const AccessibleGrid& grid, int index) {
  return grid.cellRect ? grid.cellRect(ColOf(grid, index), RowOf(grid, index)) : QRect();
}

// What the mouse does: the pointer moves to `at`, then the primary button goes down and up there.
// The events take the control's own path, so a disabled control receives none of them.
void PointAndClick(TImage* control, QPoint at) {
  const QPointer<TImage> target(control);
  const QPointF local(at);
  const QPointF global(control->mapToGlobal(at));
  QMouseEvent move(QEvent::MouseMove, local, global, Qt::NoButton, Qt::NoButton, Qt::NoModifier);
  QCoreApplication::sendEvent(control, &move);
  if (!target) return;
  QMouseEvent press(QEvent::MouseButtonPress, local, global, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
  QCoreApplication::sendEvent(control, &press);
  if (!target) return;
  QMouseEvent release(QEvent::MouseButtonRelease, local, global, Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
  QCoreApplication::sendEvent(control, &release);
}

// One cell of a described picture. Cells are not objects of their own; the table makes them
// when first asked and deletes them with itself.
class AccessibleCell : public QAccessibleInterface,
                       public QAccessibleTableCellInterface,
                       public QAccessibleActionInterface {
 public:
  AccessibleCell(TImage* control, int index) : control_(control), index_(index) {}

  bool isValid() const override { return Grid() != nullptr; }
  QObject* object() const override { return nullptr; }
  QWindow* window() const override { return control_ ? control_->window()->windowHandle() : nullptr; }
  QAccessibleInterface* parent() const override { return QAccessible::queryAccessibleInterface(control_); }
  QAccessibleInterface* child(int) const override { return nullptr; }
  int childCount() const override { return 0; }
  int indexOfChild(const QAccessibleInterface*) const override { return -1; }
  QAccessibleInterface* childAt(int, int) const override { return nullptr; }

  QString text(QAccessible::Text t) const override {
    const AccessibleGrid* grid = Grid();
    return grid && t == QAccessible::Name ? CellName(*grid, index_) : QString();
  }
  void setText(QAccessible::Text, const QString&) override {}

  QRect rect() const override {
    const AccessibleGrid* grid = Grid();
    if (!grid) return {};
    const QRect local = CellRect(*grid, index_);
    return {control_->mapToGlobal(local.topLeft()), local.size()};
  }

  QAccessible::Role role() const override { return QAccessible::Cell; }
  QAccessible::State state() const override {
    QAccessible::State s;
    if (!control_) {
      s.invalid = true;
      return s;
    }
    s.disabled = !control_->Enabled();
    s.invisible = !control_->isVisible();
    const GridRecord* record = RecordOf(control_);
    s.focusable = control_->focusPolicy() != Qt::NoFocus;
    s.focused = s.focusable && control_->hasFocus() && record && record->cursor == index_;
    return s;
  }

  void* interface_cast(QAccessible::InterfaceType type) override {
    if (type == QAccessible::TableCellInterface) return static_cast<QAccessibleTableCellInterface*>(this);
    if (type == QAccessible::ActionInterface) return static_cast<QAccessibleActionInterface*>(this);
    return nullptr;
  }

  // A cell of a plain grid: never selected, no headers, one column and one row wide.
  bool isSelected() const override { return false; }
  QList<QAccessibleInterface*> columnHeaderCells() const override { return {}; }
  QList<QAccessibleInterface*> rowHeaderCells() const override { return {}; }
  int columnIndex() const override { return Grid() ? ColOf(*Grid(), index_) - 1 : -1; }
  int rowIndex() const override { return Grid() ? RowOf(*Grid(), index_) - 1 : -1; }
  int columnExtent() const override { return 1; }
  int rowExtent() const override { return 1; }
  QAccessibleInterface* table() const override { return parent(); }

  QStringList actionNames() const override { return {pressAction()}; }
  QStringList keyBindingsForAction(const QString&) const override { return {}; }
  void doAction(const QString& actionName) override {
    const AccessibleGrid* grid = Grid();
    if (!grid || actionName != pressAction()) return;
    const QRect cell = CellRect(*grid, index_);
    PointAndClick(control_, CentreOf(cell));
  }

 private:
  const AccessibleGrid* Grid() const {
    const GridRecord* record = RecordOf(control_);
    return record && index_ < CellCount(record->grid) ? &record->grid : nullptr;
  }

  QPointer<TImage> control_;
  int index_;
};

// The picture as a table of its cells, row by row. Before it is described it is an empty table.
class AccessibleGridTable : public QAccessibleWidget, public QAccessibleTableInterface {
 public:
  explicit AccessibleGridTable(TImage* control) : QAccessibleWidget(control, QAccessible::Table) {}
  ~AccessibleGridTable() override {
    for (QAccessible::Id id : cellIds_) QAccessible::deleteAccessibleInterface(id);
  }

  void* interface_cast(QAccessible::InterfaceType type) override {
    if (type == QAccessible::TableInterface) return static_cast<QAccessibleTableInterface*>(this);
    return QAccessibleWidget::interface_cast(type);
  }

  QString text(QAccessible::Text t) const override {
    if (const AccessibleGrid* grid = Grid()) {
      if (t == QAccessible::Name) return grid->name;
      if (t == QAccessible::Description) return grid->description ? grid->description() : QString();
    }
    return QAccessibleWidget::text(t);
  }

  // A disabled picture takes no presses, though it keeps the keyboard focus.
  QAccessible::State state() const override {
    QAccessible::State s = QAccessibleWidget::state();
    s.disabled = !static_cast<const TImage*>(widget())->Enabled();
    return s;
  }

  // The cells' bounding box: what of the picture shows the grid.
  QRect rect() const override {
    const AccessibleGrid* grid = Grid();
    if (!grid || CellCount(*grid) == 0) return QAccessibleWidget::rect();
    QRect box;
    for (int i = 0; i < CellCount(*grid); ++i) box |= CellRect(*grid, i);
    return {widget()->mapToGlobal(box.topLeft()), box.size()};
  }

  int childCount() const override { return Grid() ? CellCount(*Grid()) : 0; }
  QAccessibleInterface* child(int index) const override {
    if (index < 0 || index >= childCount()) return nullptr;
    if (cellIds_.size() <= static_cast<std::size_t>(index)) cellIds_.resize(index + 1, 0);
    if (cellIds_[index] == 0) {
      cellIds_[index] = QAccessible::registerAccessibleInterface(
          new AccessibleCell(static_cast<TImage*>(widget()), index));
    }
    return QAccessible::accessibleInterface(cellIds_[index]);
  }
  int indexOfChild(const QAccessibleInterface* child) const override {
    const QAccessible::Id id = QAccessible::uniqueId(const_cast<QAccessibleInterface*>(child));
    for (std::size_t i = 0; i < cellIds_.size(); ++i)
      if (cellIds_[i] == id) return static_cast<int>(i);
    return -1;
  }
  QAccessibleInterface* childAt(int x, int y) const override {
    for (int i = 0; i < childCount(); ++i) {
      QAccessibleInterface* cell = child(i);
      if (cell->rect().contains(x, y)) return cell;
    }
    return nullptr;
  }

  // A plain grid: no caption, no headers, nothing selectable.
  QAccessibleInterface* caption() const override { return nullptr; }
  QAccessibleInterface* summary() const override { return nullptr; }
  QAccessibleInterface* cellAt(int row, int column) const override {
    const AccessibleGrid* grid = Grid();
    if (!grid || row < 0 || row >= grid->rows || column < 0 || column >= grid->columns) return nullptr;
    return child(row * grid->columns + column);
  }
  int selectedCellCount() const override { return 0; }
  QList<QAccessibleInterface*> selectedCells() const override { return {}; }
  QString columnDescription(int) const override { return {}; }
  QString rowDescription(int) const override { return {}; }
  int selectedColumnCount() const override { return 0; }
  int selectedRowCount() const override { return 0; }
  int columnCount() const override { return Grid() ? Grid()->columns : 0; }
  int rowCount() const override { return Grid() ? Grid()->rows : 0; }
  QList<int> selectedColumns() const override { return {}; }
  QList<int> selectedRows() const override { return {}; }
  bool isColumnSelected(int) const override { return false; }
  bool isRowSelected(int) const override { return false; }
  bool selectRow(int) override { return false; }
  bool selectColumn(int) override { return false; }
  bool unselectRow(int) override { return false; }
  bool unselectColumn(int) override { return false; }
  void modelChange(QAccessibleTableModelChangeEvent*) override {}

 private:
  const AccessibleGrid* Grid() const {
    const GridRecord* record = RecordOf(widget());
    return record ? &record->grid : nullptr;
  }

  mutable std::vector<QAccessible::Id> cellIds_;  // 0 where a cell was not asked for yet
};

GridRecord::GridRecord(TImage* control, AccessibleGrid described) : QObject(control), grid(std::move(described)) {
  control->installEventFilter(this);
  const ScreenReaderWatch& watch = ScreenReaderWatch::Instance();
  connect(&watch, &ScreenReaderWatch::ScreenReaderRunningChanged, this, &GridRecord::FollowScreenReader);
  FollowScreenReader(watch.ScreenReaderRunning());
}

// The picture is in the tab chain only while a screen reader runs. Should it stop while the
// picture has the focus, the focus goes on to the next control that takes it.
void GridRecord::FollowScreenReader(bool running) {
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

bool GridRecord::eventFilter(QObject* watched, QEvent* event) {
  if (watched != parent() || CellCount(grid) == 0) return false;
  switch (event->type()) {
    case QEvent::FocusIn: {
      const QPoint start = grid.cursorStart ? grid.cursorStart() : QPoint(1, 1);
      PlaceCursor(IndexOf(grid, start.x(), start.y()));
      return false;
    }
    case QEvent::KeyPress: {
      const int key = static_cast<QKeyEvent*>(event)->key();
      if (key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Space) {
        PressCursorCell();
        return true;
      }
      return MoveCursor(key);
    }
    default:
      return false;
  }
}

// The cursor goes to cell `index`: the focus frame follows, and screen readers hear of the cell
// once Qt has told them the picture itself took the focus.
void GridRecord::PlaceCursor(int index) {
  if (index < 0 || index >= CellCount(grid)) return;
  cursor = index;
  TImage* control = Control();
  control->SetFocusFrame(grid.cellRect ? grid.cellRect(ColOf(grid, index), RowOf(grid, index)) : QRect());
  QMetaObject::invokeMethod(
      this,
      [this, index] {
        if (cursor != index || !Control()->hasFocus() || !ScreenReaderWatch::Instance().ScreenReaderRunning()) return;
        QAccessibleInterface* table = QAccessible::queryAccessibleInterface(Control());
        Announce(table->child(index), QAccessible::Focus);
      },
      Qt::QueuedConnection);
}

// An arrow key moves the cursor one cell, and not past the grid's edge; other keys are not ours.
bool GridRecord::MoveCursor(int key) {
  int col = ColOf(grid, cursor);
  int row = RowOf(grid, cursor);
  switch (key) {
    case Qt::Key_Left: col = std::max(col - 1, 1); break;
    case Qt::Key_Right: col = std::min(col + 1, grid.columns); break;
    case Qt::Key_Up: row = std::max(row - 1, 1); break;
    case Qt::Key_Down: row = std::min(row + 1, grid.rows); break;
    default: return false;
  }
  if (IndexOf(grid, col, row) != cursor) PlaceCursor(IndexOf(grid, col, row));
  return true;
}

// What the pointer would do there: a movement to the cell's centre and a click.
void GridRecord::PressCursorCell() {
  const QRect cell = grid.cellRect ? grid.cellRect(ColOf(grid, cursor), RowOf(grid, cursor)) : QRect();
  PointAndClick(Control(), CentreOf(cell));
}

// The panel reads as its one line of text.
class AccessiblePanel : public QAccessibleWidget {
 public:
  explicit AccessiblePanel(TPanel* panel) : QAccessibleWidget(panel, QAccessible::StaticText) {}
  QString text(QAccessible::Text t) const override {
    if (t == QAccessible::Name) return static_cast<const TPanel*>(widget())->Caption();
    return QAccessibleWidget::text(t);
  }
};

// What a window tells screen readers beyond its controls: its status line and its latest news.
// A child of the window, so it lives exactly as long.
class WindowRecord : public QObject {
  Q_OBJECT

 public:
  explicit WindowRecord(TForm* window) : QObject(window) {}

  static WindowRecord* Of(const QWidget* window) {
    return window ? window->findChild<WindowRecord*>(QString(), Qt::FindDirectChildrenOnly) : nullptr;
  }
  static WindowRecord& For(TForm* window) {
    WindowRecord* record = Of(window);
    return record ? *record : *new WindowRecord(window);
  }

  std::function<QString()> status;
  QString announcedStatus;
  QString news;
};

// A line of text in a window that only screen readers see: the status line or the news.
class AccessibleLine : public QAccessibleInterface {
 public:
  AccessibleLine(TForm* window, QAccessible::Role role) : window_(window), role_(role) {}

  bool isValid() const override { return window_ != nullptr; }
  QObject* object() const override { return nullptr; }
  QWindow* window() const override { return window_ ? window_->windowHandle() : nullptr; }
  QAccessibleInterface* parent() const override { return QAccessible::queryAccessibleInterface(window_); }
  QAccessibleInterface* child(int) const override { return nullptr; }
  int childCount() const override { return 0; }
  int indexOfChild(const QAccessibleInterface*) const override { return -1; }
  QAccessibleInterface* childAt(int, int) const override { return nullptr; }

  QString text(QAccessible::Text t) const override {
    const WindowRecord* record = WindowRecord::Of(window_);
    if (!record || t != QAccessible::Name) return {};
    if (role_ == QAccessible::StatusBar) return record->status ? record->status() : QString();
    return record->news;
  }
  void setText(QAccessible::Text, const QString&) override {}
  QRect rect() const override { return window_ ? QRect(window_->mapToGlobal(QPoint(0, 0)), window_->size()) : QRect(); }
  QAccessible::Role role() const override { return role_; }
  QAccessible::State state() const override {
    QAccessible::State s;
    s.invalid = window_ == nullptr;
    s.readOnly = true;
    return s;
  }

 private:
  QPointer<TForm> window_;
  QAccessible::Role role_;
};

// A window: its controls, then its status line and its news.
class AccessibleWindow : public QAccessibleWidget {
 public:
  explicit AccessibleWindow(TForm* form) : QAccessibleWidget(form, QAccessible::Window) {
    for (QAccessible::Role role : {QAccessible::StatusBar, QAccessible::Notification})
      lineIds_.push_back(QAccessible::registerAccessibleInterface(new AccessibleLine(form, role)));
  }
  ~AccessibleWindow() override {
    for (QAccessible::Id id : lineIds_) QAccessible::deleteAccessibleInterface(id);
  }

  QAccessibleInterface* StatusLine() const { return QAccessible::accessibleInterface(lineIds_[0]); }
  QAccessibleInterface* NewsLine() const { return QAccessible::accessibleInterface(lineIds_[1]); }

  int childCount() const override { return ControlCount() + static_cast<int>(lineIds_.size()); }
  QAccessibleInterface* child(int index) const override {
    if (index < ControlCount()) return QAccessibleWidget::child(index);
    const std::size_t line = static_cast<std::size_t>(index - ControlCount());
    return line < lineIds_.size() ? QAccessible::accessibleInterface(lineIds_[line]) : nullptr;
  }
  int indexOfChild(const QAccessibleInterface* child) const override {
    const QAccessible::Id id = QAccessible::uniqueId(const_cast<QAccessibleInterface*>(child));
    for (std::size_t i = 0; i < lineIds_.size(); ++i)
      if (lineIds_[i] == id) return ControlCount() + static_cast<int>(i);
    return QAccessibleWidget::indexOfChild(child);
  }

 private:
  int ControlCount() const { return QAccessibleWidget::childCount(); }

  std::vector<QAccessible::Id> lineIds_;
};

QAccessibleInterface* ControlInterface(const QString&, QObject* object) {
  if (auto* image = qobject_cast<TImage*>(object)) return new AccessibleGridTable(image);
  if (auto* panel = qobject_cast<TPanel*>(object)) return new AccessiblePanel(panel);
  if (auto* form = qobject_cast<TForm*>(object)) return new AccessibleWindow(form);
  return nullptr;
}

}  // namespace

void InstallAccessibility() {
  QAccessible::installFactory(ControlInterface);
  ScreenReaderWatch::Instance();
}

bool AssistiveTechnologyRunning() { return ScreenReaderWatch::Instance().BusOn(); }

bool ScreenReaderRunning() { return ScreenReaderWatch::Instance().ScreenReaderRunning(); }

void DescribeAsAccessibleGrid(TImage* control, AccessibleGrid grid) {
  delete RecordOf(control);
  new GridRecord(control, std::move(grid));
}

void AnnounceAccessibleGridChanges(TImage* control) {
  GridRecord* record = RecordOf(control);
  if (!record) return;
  const AccessibleGrid& grid = record->grid;
  std::vector<QString> names;
  for (int i = 0; i < CellCount(grid); ++i) names.push_back(CellName(grid, i));
  QString description = grid.description ? grid.description() : QString();

  const bool known = !record->announcedNames.empty();
  if (known && AssistiveTechnologyRunning()) {
    QAccessibleInterface* table = QAccessible::queryAccessibleInterface(control);
    for (std::size_t i = 0; i < names.size(); ++i)
      if (names[i] != record->announcedNames[i]) Announce(table->child(static_cast<int>(i)), QAccessible::NameChanged);
    if (description != record->announcedDescription) Announce(table, QAccessible::DescriptionChanged);
  }
  record->announcedNames = std::move(names);
  record->announcedDescription = std::move(description);
}

void DescribeAccessibleStatus(TForm* window, std::function<QString()> status) {
  WindowRecord& record = WindowRecord::For(window);
  record.status = std::move(status);
  record.announcedStatus = record.status();
}

void AnnounceToScreenReaders(TForm* window, const QString& news) {
  WindowRecord& record = WindowRecord::For(window);
  const QString status = record.status ? record.status() : QString();
  const bool statusChanged = status != record.announcedStatus;
  record.announcedStatus = status;
  if (!AssistiveTechnologyRunning()) return;
  auto* accessible = static_cast<AccessibleWindow*>(QAccessible::queryAccessibleInterface(window));
  if (statusChanged) Announce(accessible->StatusLine(), QAccessible::NameChanged);
  if (news.isEmpty()) return;
  record.news = news;
  Announce(accessible->NewsLine(), QAccessible::NameChanged);
  Announce(accessible->NewsLine(), QAccessible::ObjectShow);
}

}  // namespace tilemoor

#include "Accessibility.moc"

