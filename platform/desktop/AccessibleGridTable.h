#pragma once

#include <QAccessibleWidget>
#include <QPointer>
#include <optional>

#include "AccessibleLeaf.h"
#include "DescribedGrid.h"

namespace tilemoor {

class GridKeyboard;
class TImage;

// What screen readers see of a picture: a table of its grid's cells, row by row, once it is
// described; an empty table before. Qt makes it on the first question about the picture and
// keeps it as long as the picture lives; the grid's description and what screen readers were
// told of it live here, in the picture's one accessible view.
class AccessibleGridTable : public QAccessibleWidget, public QAccessibleTableInterface {
 public:
  explicit AccessibleGridTable(TImage* control);

  // The view Qt keeps of `control`, or none when the control has another view.
  static AccessibleGridTable* Of(TImage* control);

  // Describes the picture as `grid`, in place of whatever described it before. The picture is
  // played from the keyboard while a screen reader runs.
  void Describe(AccessibleGrid grid);
  DescribedGrid* Grid() { return described_ ? &*described_ : nullptr; }
  const DescribedGrid* Grid() const { return described_ ? &*described_ : nullptr; }
  TImage* Control() const;
  // The cell the keyboard cursor is on while the picture has the focus, or -1.
  int FocusedCell() const;

  void* interface_cast(QAccessible::InterfaceType type) override;
  QString text(QAccessible::Text t) const override;
  QAccessible::State state() const override;
  QRect rect() const override;

  int childCount() const override { return Grid() ? Grid()->Count() : 0; }
  QAccessibleInterface* child(int index) const override;
  int indexOfChild(const QAccessibleInterface* child) const override { return cells_.IndexOf(child); }
  QAccessibleInterface* childAt(int x, int y) const override;

  QAccessibleInterface* cellAt(int row, int column) const override;
  int columnCount() const override { return Grid() ? Grid()->grid.columns : 0; }
  int rowCount() const override { return Grid() ? Grid()->grid.rows : 0; }
  // A plain grid: no caption, no headers, nothing selectable.
  QAccessibleInterface* caption() const override { return nullptr; }
  QAccessibleInterface* summary() const override { return nullptr; }
  int selectedCellCount() const override { return 0; }
  QList<QAccessibleInterface*> selectedCells() const override { return {}; }
  QString columnDescription(int) const override { return {}; }
  QString rowDescription(int) const override { return {}; }
  int selectedColumnCount() const override { return 0; }
  int selectedRowCount() const override { return 0; }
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
  std::optional<DescribedGrid> described_;
  QPointer<GridKeyboard> keyboard_;
  mutable OwnedInterfaces cells_;
};

}  // namespace tilemoor
