// The window on dense screens. The offscreen platform is given three screens side by side
// (dense-screens.json): 96, 144 and 192 logical dpi, that is pixel ratios 1, 1.5 and 2. Pointer
// positions then come in fractions of a logical pixel, and a window moved between them changes
// its ratio.
#include <gtest/gtest.h>

#include <QApplication>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QScreen>
#include <QTest>
#include <QWindow>
#include <sstream>

#include "BoardPainter.h"
#include "FormFixture.h"
#include "PaintProbe.h"

namespace tilemoor {
namespace {

using namespace tilemoor::testing;

class DenseScreen : public FormFixture, public ::testing::WithParamInterface<qreal> {
 protected:
  void SetUp() override {
    FormFixture::SetUp();
    MoveWindowTo(1.0);  // centred on the desktop of three screens, it opens on another one
  }

  static QScreen* ScreenOfRatio(qreal ratio) {
    for (QScreen* screen : QGuiApplication::screens())
      if (screen->devicePixelRatio() == ratio) return screen;
    return nullptr;
  }

  // The window goes to the screen of `ratio`, as when it is dragged there.
  void MoveWindowTo(qreal ratio) {
    QScreen* screen = ScreenOfRatio(ratio);
    ASSERT_NE(screen, nullptr) << "no screen of ratio " << ratio << ": QT_QPA_PLATFORM lacks the configfile";
    form->windowHandle()->setScreen(screen);
    QCoreApplication::processEvents();
    ASSERT_EQ(image().devicePixelRatioF(), ratio);
  }

  // The platform reports the pointer over device pixel (x, y) of the picture, or a button
  // pressed or released there. The events go through the window, as the platform's do, so Qt's
  // own delivery to the picture is part of what is tested.
  void PointerAtDevicePixel(int x, int y, QEvent::Type type, Qt::MouseButtons held, Qt::MouseButton button) {
    QWindow* window = form->windowHandle();
    const QPointF at = QPointF(x / GetParam(), y / GetParam()) + QPointF(image().mapTo(form.get(), QPoint(0, 0)));
    qt_handleMouseEvent(window, at, window->mapToGlobal(at), held, button, type, Qt::NoModifier, ++timestamp_);
    QCoreApplication::processEvents();
  }
  void MovePointerToDevicePixel(int x, int y) {
    PointerAtDevicePixel(x, y, QEvent::MouseMove, Qt::NoButton, Qt::NoButton);
  }
  void ClickDevicePixel(int x, int y) {
    MovePointerToDevicePixel(x, y);
    PointerAtDevicePixel(x, y, QEvent::MouseButtonPress, Qt::LeftButton, Qt::LeftButton);
    PointerAtDevicePixel(x, y, QEvent::MouseButtonRelease, Qt::NoButton, Qt::LeftButton);
    timestamp_ += 1000;  // the next press is not a double click
  }

  // The board as a fresh picture at `ratio` shows it.
  QImage FreshlyDrawn(qreal ratio) {
    TBitmap fresh(kBoardPictureSide, kBoardPictureSide);
    fresh.SetDevicePixelRatio(ratio);
    BoardPainter(puzzle(), CanvasOf(fresh)).RedrawBoard();
    return fresh.Image();
  }

  int timestamp_ = 0;
};

// A device pixel belongs to the logical pixel it lies in, whatever part of it the position names:
// at 2, device pixels 198 and 199 are both logical 99 (the gap right of column 1).
TEST_P(DenseScreen, PointerPositionsAreTruncatedToLogicalPixels) {
  const qreal ratio = GetParam();
  MoveWindowTo(ratio);
  const int twice = static_cast<int>(ratio * 2);  // the ratio in halves: 3 or 4
  for (const int device : {0, 1, 2, 149, 150, 151, 197, 198, 199, 200, 201, 298, 299, 300, 301, 593}) {
    MovePointerToDevicePixel(device, device);
    const int logical = device * 2 / twice;
    EXPECT_EQ(MouseX, logical) << "device x " << device << " at ratio " << ratio;
    EXPECT_EQ(MouseY, logical) << "device y " << device << " at ratio " << ratio;
  }
}

// The last device pixel left of the cell boundary at x = 200 belongs to column 2, the first one
// right of it to column 3. Column 2 holds the blank's column here, so only the first click moves.
TEST_P(DenseScreen, TheLastDevicePixelOfACellClicksThatCell) {
  MoveWindowTo(GetParam());
  form->Button1->click();
  puzzle().ResetBoard();
  std::swap(puzzle().Board(2, 2), puzzle().Board(4, 4));  // the blank at (2, 2)
  puzzle().IsSolved();
  form->Action1Execute();
  const int boundary = static_cast<int>(200 * GetParam());  // the first device pixel of column 3

  ClickDevicePixel(boundary, 10);  // column 3, row 1: not in the blank's row or column
  EXPECT_EQ(puzzle().Board(2, 2), kBlank);
  ClickDevicePixel(boundary - 1, 10);  // column 2, row 1: 2 slides down into the blank
  EXPECT_EQ(puzzle().Board(2, 2), 2);
  EXPECT_EQ(puzzle().Board(2, 1), kBlank);
}

// Moved to a denser screen and back, the picture is drawn again at each ratio, pixel for pixel as
// a picture made there, and that is what the window paints.
TEST_P(DenseScreen, AWindowMovedToAnotherScaleRedrawsItsPictureThere) {
  form->Button1->click();  // a shuffled board, drawn alike by a fresh painter (the opening one is
                           // drawn before the goals are loaded)
  for (const qreal ratio : {GetParam(), 1.0}) {
    MoveWindowTo(ratio);
    const TBitmap& picture = *image().Picture();
    EXPECT_EQ(picture.DevicePixelRatio(), ratio);
    EXPECT_EQ(FirstDifference(picture.Image(), FreshlyDrawn(ratio)), "") << "at ratio " << ratio;

    const QImage shown = image().grab().toImage().convertToFormat(QImage::Format_RGB32);
    EXPECT_EQ(shown.devicePixelRatio(), ratio);
    EXPECT_EQ(FirstDifference(shown, picture.Image()), "") << "shown at ratio " << ratio;
  }
}

INSTANTIATE_TEST_SUITE_P(Scales, DenseScreen, ::testing::Values(1.5, 2.0));

}  // namespace
}  // namespace tilemoor
