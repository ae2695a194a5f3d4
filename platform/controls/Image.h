#pragma once

#include <QRect>
#include <QWidget>
#include <functional>
#include <memory>

class QPainter;

namespace tilemoor {

class TBitmap;
class TCanvas;

// The board picture control: shows a picture it creates at its own size on first use, and turns
// the primary button pressed on it and released over it into a click. While disabled it takes no
// pointer events at all and shows the ordinary arrow instead of the pointing hand. Being
// disabled does not take the keyboard focus away from it, should it have any.
//
// While it has the keyboard focus it shows its focus frame, if it was given one, over the
// picture (not in it).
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

  bool Enabled() const { return enabled_; }
  void SetEnabled(bool enabled);

  // Where the focus frame goes, in the control's own coordinates; an empty rectangle for none.
  void SetFocusFrame(const QRect& frame);
  QRect FocusFrame() const { return focusFrame_; }

 protected:
  bool event(QEvent* event) override;
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void focusInEvent(QFocusEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;

 private:
  void ShowCursorForState();
  void FollowPixelRatio();

  void PaintFocusFrame(QPainter& painter) const;

  std::unique_ptr<TBitmap> picture_;
  bool enabled_ = true;
  bool pressed_ = false;
  QRect focusFrame_;
};

}  // namespace tilemoor
