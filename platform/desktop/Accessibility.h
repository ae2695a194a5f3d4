#pragma once

#include <QRect>
#include <QString>
#include <functional>

namespace tilemoor {

class TImage;

// What screen readers see of our controls: a picture described below as a table of cells, the
// panel as its line of text, a form as a window. Call it before the first control is made, as
// the application does when it starts (Qt keeps the first view it makes of an object). Calling
// it again changes nothing.
void InstallAccessibility();

// What a screen reader is told about a picture that shows a grid of cells: the picture becomes
// an accessible table, and each cell a table cell with a name, its extents and one action,
// "Press". Pressing a cell is a pointer movement to the cell's centre followed by a click with
// the primary button, delivered through the control's own mouse handling, so a disabled control
// ignores it exactly as it ignores the mouse. Nothing of this takes the keyboard focus.
//
// Columns and rows count from 1, column 1 at the left and row 1 at the top.
struct AccessibleGrid {
  QString name;
  int columns = 0;
  int rows = 0;
  std::function<QString(int col, int row)> cellName;
  // The cell's extents in the control's own coordinates.
  std::function<QRect(int col, int row)> cellRect;
  // The state of whatever the grid shows, in plain words.
  std::function<QString()> description;
};

// Makes screen readers see the picture `control` as `grid`. The callbacks are asked whenever a
// screen reader reads the grid, on the user-interface thread, as long as `control` lives.
void DescribeAsAccessibleGrid(TImage* control, AccessibleGrid grid);

// Tells screen readers which cell names and whether the description changed since the last call
// (for the first call, since the grid was described). Reads the callbacks and nothing else: it
// draws nothing and repaints nothing.
void AnnounceAccessibleGridChanges(TImage* control);

}  // namespace tilemoor
