#pragma once

#include <QObject>

namespace tilemoor {

class AccessibleGridTable;
class TImage;

// The keyboard play of a described picture, while a screen reader runs: the picture takes the
// focus from Tab and Shift+Tab, a cursor starts on the grid's chosen cell each time it does, the
// arrow keys move it (not past the edges), and Enter or Space presses its cell as a click would.
// The picture's focus frame shows the cursor, and screen readers hear of its cell as the focused
// object. A child of the picture, so it lives exactly as long; made by the picture's table when
// the picture is described.
class GridKeyboard : public QObject {
  Q_OBJECT

 public:
  explicit GridKeyboard(TImage* control);

  int Cursor() const { return cursor_; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  TImage* Control() const;
  AccessibleGridTable* Table() const;
  void FollowScreenReader(bool running);
  void PlaceCursor(int index);
  bool MoveCursor(int key);

  int cursor_ = 0;
};

}  // namespace tilemoor
