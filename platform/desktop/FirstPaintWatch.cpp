/*
 * Runs a callback once, after the window's first paint or a time limit, whichever comes first.
 */
#include "FirstPaintWatch.h"

#include <QCoreApplication>
#include <QEvent>
#include <QMetaObject>
#include <QTimer>
#include <QWidget>
#include <utility>

namespace tilemoor {

FirstPaintWatch::FirstPaintWatch(QWidget* window, std::chrono::milliseconds atMost, std::function<void()> done)
    : window_(window), atMost_(atMost), done_(std::move(done)) {}

void FirstPaintWatch::Shown() {
  QTimer::singleShot(atMost_, this, [this] { Done(); });
}

bool FirstPaintWatch::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::Paint && done_ && watched->isWidgetType() &&
      static_cast<QWidget*>(watched)->window() == window_) {
    // The filter sees the event before the widget paints, so the call is queued until after it.
    QMetaObject::invokeMethod(
        this, [this] { Done(); }, Qt::QueuedConnection);
    QCoreApplication::instance()->removeEventFilter(this);
  }
  return false;
}

void FirstPaintWatch::Done() {
  QCoreApplication::instance()->removeEventFilter(this);
  // Emptied before the call, so the timer or a second entry finds nothing to run.
  if (done_) std::exchange(done_, {})();
}

}  // namespace tilemoor
