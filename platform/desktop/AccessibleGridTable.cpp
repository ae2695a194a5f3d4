/*
 * Presents a described picture to screen readers as a table, and each of its cells as a child with
 * a place, a state and a press action. Both read the same DescribedGrid at each question, so a
 * changed name or extent shows at the next one. Cells are made on first request and kept by index;
 * one whose index a newer, smaller grid lacks becomes invalid rather than being deleted. Indices
 * count from 0 row by row, while the grid's callbacks count columns and rows from 1.
 */
#include "AccessibleGridTable.h"

#include "GridKeyboard.h"
#include "Image.h"

namespace tilemoor {
namespace {

// One cell of a described picture. Cells are not objects of their own; the table makes them
// when first asked and deletes them with itself, so a cell never outlives its table.
class AccessibleCell : public AccessibleLeaf, public QAccessibleTableCellInterface, public QAccessibleActionInterface {
 public:
  // The picture, not the table, is the owner: the leaf's guarded pointer to it turns null when the
  // picture is destroyed.
  AccessibleCell(AccessibleGridTable* table, int index)
      : AccessibleLeaf(table->Control()), table_(table), index_(index) {}

  bool isValid() const override { return Grid() != nullptr; }

  QString text(QAccessible::Text t) const override {
    const DescribedGrid* grid = Grid();
    return grid && t == QAccessible::Name ? grid->Name(index_) : QString();
  }

  QRect rect() const override {
    const DescribedGrid* grid = Grid();
    if (!grid) return {};
    const QRect local = grid->Rect(index_);
    return {Owner()->mapToGlobal(local.topLeft()), local.size()};
  }

  QAccessible::Role role() const override { return QAccessible::Cell; }
  QAccessible::State state() const override {
    QAccessible::State s;
    const TImage* control = table_->Control();
    if (!control) {
      s.invalid = true;
      return s;
    }
    s.disabled = !control->Enabled();
    s.invisible = !control->isVisible();
    // Follows the focus policy, which GridKeyboard opens to Tab only while a screen reader runs.
    s.focusable = control->focusPolicy() != Qt::NoFocus;
    s.focused = s.focusable && table_->FocusedCell() == index_;
    return s;
  }

  void* interface_cast(QAccessible::InterfaceType type) override {
    // Each base has its own address inside the cell, so the cast must be made before the type is
    // lost in void*.
    if (type == QAccessible::TableCellInterface) return static_cast<QAccessibleTableCellInterface*>(this);
    if (type == QAccessible::ActionInterface) return static_cast<QAccessibleActionInterface*>(this);
    return nullptr;
  }

  // A cell of a plain grid: never selected, no headers, one column and one row wide.
  bool isSelected() const override { return false; }
  QList<QAccessibleInterface*> columnHeaderCells() const override { return {}; }
  QList<QAccessibleInterface*> rowHeaderCells() const override { return {}; }
  // Qt counts from 0, the grid from 1: with three columns, index 5 has ColOf 3 and RowOf 2,
  // reported as column 2 and row 1.
  int columnIndex() const override { return Grid() ? Grid()->ColOf(index_) - 1 : -1; }
  int rowIndex() const override { return Grid() ? Grid()->RowOf(index_) - 1 : -1; }
  int columnExtent() const override { return 1; }
  int rowExtent() const override { return 1; }
  QAccessibleInterface* table() const override { return table_; }

  QStringList actionNames() const override { return {pressAction()}; }
  QStringList keyBindingsForAction(const QString&) const override { return {}; }
  void doAction(const QString& actionName) override {
    const DescribedGrid* grid = Grid();
    if (grid && actionName == pressAction()) PressCell(table_->Control(), *grid, index_);
  }

 private:
  // The grid while the picture lives and still has this cell.
  const DescribedGrid* Grid() const {
    const DescribedGrid* grid = Owner() ? table_->Grid() : nullptr;
    return grid && grid->Holds(index_) ? grid : nullptr;
  }

  AccessibleGridTable* table_;
  int index_;
};

}  // namespace

AccessibleGridTable::AccessibleGridTable(TImage* control) : QAccessibleWidget(control, QAccessible::Table) {}

AccessibleGridTable* AccessibleGridTable::Of(TImage* control) {
  return dynamic_cast<AccessibleGridTable*>(QAccessible::queryAccessibleInterface(control));
}

TImage* AccessibleGridTable::Control() const { return static_cast<TImage*>(widget()); }

void AccessibleGridTable::Describe(AccessibleGrid grid) {
  described_.emplace(DescribedGrid{std::move(grid), {}, {}});
  // One keyboard handler serves later descriptions too; a second would filter the picture's events
  // twice.
  if (!keyboard_) keyboard_ = new GridKeyboard(Control());
}

// Cells start at 0, so -1 matches none of them in a cell's focus test.
int AccessibleGridTable::FocusedCell() const { return keyboard_ && Control()->hasFocus() ? keyboard_->Cursor() : -1; }

void* AccessibleGridTable::interface_cast(QAccessible::InterfaceType type) {
  if (type == QAccessible::TableInterface) return static_cast<QAccessibleTableInterface*>(this);
  return QAccessibleWidget::interface_cast(type);
}

QString AccessibleGridTable::text(QAccessible::Text t) const {
  if (const DescribedGrid* grid = Grid()) {
    if (t == QAccessible::Name) return grid->grid.name;
    if (t == QAccessible::Description) return grid->Description();
  }
  return QAccessibleWidget::text(t);
}

// A disabled picture takes no presses, though it keeps the keyboard focus.
QAccessible::State AccessibleGridTable::state() const {
  QAccessible::State s = QAccessibleWidget::state();
  s.disabled = !Control()->Enabled();
  return s;
}

// The cells' bounding box: what of the picture shows the grid.
QRect AccessibleGridTable::rect() const {
  const DescribedGrid* grid = Grid();
  if (!grid || grid->Count() == 0) return QAccessibleWidget::rect();
  QRect box;
  // Uniting with the null starting box yields the first cell's rectangle unchanged; cells of 10 by
  // 10 at (0,0) and (10,0) then give 20 by 10.
  for (int i = 0; i < grid->Count(); ++i) box |= grid->Rect(i);
  return {widget()->mapToGlobal(box.topLeft()), box.size()};
}

QAccessibleInterface* AccessibleGridTable::child(int index) const {
  if (index < 0 || index >= childCount()) return nullptr;
  auto* self = const_cast<AccessibleGridTable*>(this);
  return cells_.At(static_cast<std::size_t>(index), [self, index] { return new AccessibleCell(self, index); });
}

QAccessibleInterface* AccessibleGridTable::childAt(int x, int y) const {
  // The point and the cells' rectangles are both in screen coordinates. The search makes the cells
  // it passes and stops at the first that contains the point.
  for (int i = 0; i < childCount(); ++i) {
    QAccessibleInterface* cell = child(i);
    if (cell->rect().contains(x, y)) return cell;
  }
  return nullptr;
}

QAccessibleInterface* AccessibleGridTable::cellAt(int row, int column) const {
  const DescribedGrid* grid = Grid();
  // The column needs its own check: with three columns, row 0 and column 3 would otherwise become
  // index 3, the first cell of the next row.
  if (!grid || row < 0 || row >= grid->grid.rows || column < 0 || column >= grid->grid.columns) return nullptr;
  return child(row * grid->grid.columns + column);
}

}  // namespace tilemoor
