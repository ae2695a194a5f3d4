#pragma once

#include <QRect>
#include <QString>
#include <vector>

#include "Accessibility.h"

namespace tilemoor {

// A picture's grid as it was described (`AccessibleGrid`), its cells counted row by row from 0,
// and what screen readers were last told of it.
struct DescribedGrid {
  AccessibleGrid grid;
  std::vector<QString> announcedNames;  // empty until the first announcement
  QString announcedDescription;

  int Count() const { return grid.columns * grid.rows; }
  int ColOf(int index) const { return index % grid.columns + 1; }
  int RowOf(int index) const { return index / grid.columns + 1; }
  int IndexOf(int col, int row) const { return (row - 1) * grid.columns + col - 1; }
  bool Holds(int index) const { return index >= 0 && index < Count(); }

  QString Name(int index) const { return grid.cellName ? grid.cellName(ColOf(index), RowOf(index)) : QString(); }
  QRect Rect(int index) const { return grid.cellRect ? grid.cellRect(ColOf(index), RowOf(index)) : QRect(); }
  QString Description() const { return grid.description ? grid.description() : QString(); }
};

// What the mouse does on cell `index` of `control`: the pointer moves to the cell's centre, then
// the primary button goes down and up there. The events take the control's own path, so a
// disabled control receives none of them.
void PressCell(TImage* control, const DescribedGrid& described, int index);

}  // namespace tilemoor
