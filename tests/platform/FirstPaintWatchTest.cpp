// The main window's first paint, as the application waits for it before the sound device opens:
// reported once, after a paint of that window and of no other, or after the patience when the
// window is not painted at all.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QTest>
#include <QWidget>
#include <chrono>
#include <vector>

#include "FirstPaintWatch.h"

namespace tilemoor {
namespace {

using namespace std::chrono_literals;

class PaintCountingWindow : public QWidget {
 public:
  int paints = 0;

 protected:
  void paintEvent(QPaintEvent*) override { ++paints; }
};

// Watches `window` as the application does; `paintsWhenReported` records, for each report, how
// many paints the window had had by then.
struct WatchedWindow {
  explicit WatchedWindow(std::chrono::milliseconds patience)
      : watch(&window, patience, [this] { paintsWhenReported.push_back(window.paints); }) {
    QCoreApplication::instance()->installEventFilter(&watch);
  }
  ~WatchedWindow() { QCoreApplication::instance()->removeEventFilter(&watch); }

  PaintCountingWindow window;
  std::vector<int> paintsWhenReported;
  FirstPaintWatch watch;
};

TEST(FirstPaintWatch, ReportsOnceAfterTheWindowsOwnFirstPaint) {
  WatchedWindow watched(30s);  // a patience only a hang reaches
  PaintCountingWindow other;
  other.show();
  ASSERT_TRUE(QTest::qWaitFor([&] { return other.paints > 0; }, 30000));
  QCoreApplication::processEvents();
  EXPECT_TRUE(watched.paintsWhenReported.empty()) << "reported on another window's paint";

  watched.window.show();
  watched.watch.Shown();
  ASSERT_TRUE(QTest::qWaitFor([&] { return !watched.paintsWhenReported.empty(); }, 30000));
  EXPECT_GE(watched.paintsWhenReported.front(), 1);
  watched.window.repaint();
  QCoreApplication::processEvents();
  EXPECT_EQ(watched.paintsWhenReported.size(), 1u);
}

// A window mapped where nobody looks is not painted: the report comes after the patience.
TEST(FirstPaintWatch, ReportsAfterThePatienceWithoutAPaint) {
  WatchedWindow watched(1ms);
  watched.watch.Shown();  // never shown in fact, so never painted
  ASSERT_TRUE(QTest::qWaitFor([&] { return !watched.paintsWhenReported.empty(); }, 30000));
  EXPECT_EQ(watched.paintsWhenReported, std::vector<int>{0});
}

}  // namespace
}  // namespace tilemoor
