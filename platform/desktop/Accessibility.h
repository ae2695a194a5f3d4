#pragma once

#include <QPoint>
#include <QRect>
#include <QString>
#include <functional>

namespace tilemoor {

class TForm;
class TImage;

// What screen readers see of our controls: a picture described below as a table of cells, the
// panel as its line of text, a form as a window. Call it before the first control is made, as
// the application does when it starts (Qt keeps the first view it makes of an object). Calling
// it again changes nothing.
void InstallAccessibility();

// Whether the desktop's accessibility bus is on, so that what we announce reaches its clients;
// it may be switched on and off while the program runs. On is not yet a screen reader: desktops
// switch the bus on for many reasons.
bool AssistiveTechnologyRunning();

// Whether a screen reader (or another aid that follows the focus) runs on that bus, as its
// registry last told us; it may start and stop while the program runs.
bool ScreenReaderRunning();

// What a screen reader is told about a picture that shows a grid of cells: the picture becomes
// an accessible table, and each cell a table cell with a name, its extents and one action,
// "Press". Pressing a cell is a pointer movement to the cell's centre followed by a click with
// the primary button, delivered through the control's own mouse handling, so a disabled control
// ignores it exactly as it ignores the mouse.
//
// While a screen reader runs, and only then, the grid can also be played from the keyboard:
// the picture takes the focus from Tab and Shift+Tab, the arrow keys move a cursor from cell to
// cell (stopping at the edges) and Enter or Space presses the cursor's cell. The cursor's cell is
// the focused accessible object, and the picture's focus frame sits on it. Without a screen
// reader (the accessibility bus merely on included) the picture takes neither the focus nor keys.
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
  // Where the keyboard cursor goes each time the grid takes the focus: a column and a row.
  std::function<QPoint()> cursorStart;
};

// Makes screen readers see the picture `control` as `grid`. The callbacks are asked whenever a
// screen reader reads the grid, on the user-interface thread, as long as `control` lives.
void DescribeAsAccessibleGrid(TImage* control, AccessibleGrid grid);

// Tells screen readers which cell names and whether the description changed since the last call
// (for the first call, since the grid was described). Reads the callbacks and nothing else: it
// draws nothing and repaints nothing.
void AnnounceAccessibleGridChanges(TImage* control);

// The window's state in a few words ("Playing"), for a screen reader's "read status bar"
// command: a status line that only screen readers see. The callback is asked whenever it is read.
void DescribeAccessibleStatus(TForm* window, std::function<QString()> status);

// Has screen readers speak `news`, a short sentence, now; and tells them if the status line
// changed since the last call. Does nothing without assistive technology.
void AnnounceToScreenReaders(TForm* window, const QString& news);

}  // namespace tilemoor
