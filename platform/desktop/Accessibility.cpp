#include "Accessibility.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QCoreApplication>
#include <QMouseEvent>
#include <QPointer>
#include <vector>

#include "Form.h"
#include "Image.h"
#include "Panel.h"

namespace tilemoor {
namespace {

// The grid a picture was described with, and what screen readers were last told about it. A
// child of the picture, so it lives exactly as long.
class GridRecord : public QObject {
  Q_OBJECT

 public:
  GridRecord(TImage* control, AccessibleGrid described) : QObject(control), grid(std::move(described)) {}

  AccessibleGrid grid;
  std::vector<QString> announcedNames;  // empty until the first announcement
  QString announcedDescription;
};

GridRecord* RecordOf(const QWidget* control) {
  return control ? control->findChild<GridRecord*>(QString(), Qt::FindDirectChildrenOnly) : nullptr;
}

int CellCount(const AccessibleGrid& grid) { return grid.columns * grid.rows; }
int ColOf(const AccessibleGrid& grid, int index) { return index % grid.columns + 1; }
int RowOf(const AccessibleGrid& grid, int index) { return index / grid.columns + 1; }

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
    s.disabled = !control_->isEnabled();
    s.invisible = !control_->isVisible();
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
    PointAndClick(control_, cell.topLeft() + QPoint(cell.width() / 2, cell.height() / 2));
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

// The panel reads as its one line of text.
class AccessiblePanel : public QAccessibleWidget {
 public:
  explicit AccessiblePanel(TPanel* panel) : QAccessibleWidget(panel, QAccessible::StaticText) {}
  QString text(QAccessible::Text t) const override {
    if (t == QAccessible::Name) return static_cast<const TPanel*>(widget())->Caption();
    return QAccessibleWidget::text(t);
  }
};

QAccessibleInterface* ControlInterface(const QString&, QObject* object) {
  if (auto* image = qobject_cast<TImage*>(object)) return new AccessibleGridTable(image);
  if (auto* panel = qobject_cast<TPanel*>(object)) return new AccessiblePanel(panel);
  if (auto* form = qobject_cast<TForm*>(object)) return new QAccessibleWidget(form, QAccessible::Window);
  return nullptr;
}

void Announce(QAccessibleInterface* target, QAccessible::Event what) {
  if (target == nullptr) return;
  QAccessibleEvent event(target, what);
  QAccessible::updateAccessibility(&event);
}

}  // namespace

void InstallAccessibility() { QAccessible::installFactory(ControlInterface); }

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
  if (known && QAccessible::isActive()) {
    QAccessibleInterface* table = QAccessible::queryAccessibleInterface(control);
    for (std::size_t i = 0; i < names.size(); ++i)
      if (names[i] != record->announcedNames[i]) Announce(table->child(static_cast<int>(i)), QAccessible::NameChanged);
    if (description != record->announcedDescription) Announce(table, QAccessible::DescriptionChanged);
  }
  record->announcedNames = std::move(names);
  record->announcedDescription = std::move(description);
}

}  // namespace tilemoor

#include "Accessibility.moc"
