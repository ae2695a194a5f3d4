#pragma once

#include <QWidget>
#include <functional>
#include <memory>

namespace tilemoor {

class TBitmap;
class TCanvas;

// The board picture control: shows a picture it creates at its own size on first use, and turns
// the primary button pressed on it and released over it into a click. While disabled it takes no
// pointer events at all and shows the ordinary arrow instead of the pointing hand.
//
// Pointer positions are reported in whole logical pixels, truncated. When the window's device
// pixel ratio changes (another screen, another scale), the picture is drawn again at the new
// ratio before it is next shown.
class TImage : public QWidget {
  Q_OBJECT

 public:
  TImage(QWidget* parent, int left, int top, int width, int height);
  ~TImage() override;

  std::function<void()> OnClick;
  std::function<void(int x, int y)> OnMouseMove;

  // The picture's canvas; the picture is created here the first time.
  TCanvas& Canvas();
  // The picture, or null before the first Canvas() call.
  const TBitmap* Picture() const { return picture_.get(); }

  bool Enabled() const { return isEnabled(); }
  void SetEnabled(bool enabled) { setEnabled(enabled); }

 protected:
  bool event(QEvent* event) override;
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void changeEvent(QEvent* event) override;

 private:
  void ShowCursorForState();
  void FollowPixelRatio();

  std::unique_ptr<TBitmap> picture_;
  bool pressed_ = false;
};

}  // namespace tilemoor
