#pragma once

#include <QObject>
#include <chrono>
#include <functional>

class QEvent;
class QWidget;

namespace tilemoor {

// Calls `done` once, from the event loop, after the first paint of a widget in `window` (the
// painting and the flush to the screen that follows it in the same pass have finished by then),
// or `atMost` after the window was shown when no paint has come by then: a window mapped on a
// workspace nobody looks at is not painted until someone does. Install it as the application's
// event filter before the window is shown.
class FirstPaintWatch : public QObject {
 public:
  FirstPaintWatch(QWidget* window, std::chrono::milliseconds atMost, std::function<void()> done);

  // The window has just been shown.
  void Shown();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void Done();

  QWidget* window_;
  std::chrono::milliseconds atMost_;
  std::function<void()> done_;
};

}  // namespace tilemoor
