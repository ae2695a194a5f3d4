#pragma once

#include <QImage>
#include <functional>
#include <memory>

#include "Canvas.h"

namespace tilemoor {

// A picture with its canvas, as a picture control holds it.
//
// Nothing is allocated until the canvas is first asked for; the picture is then created at the
// size given here, white, and kept. Its geometry is always in logical pixels; it is rendered at
// a device pixel ratio (1 unless told otherwise) so it stays sharp on dense screens.
class TBitmap {
 public:
  TBitmap(int width, int height);

  TBitmap(const TBitmap&) = delete;
  TBitmap& operator=(const TBitmap&) = delete;

  int Width() const { return width_; }
  int Height() const { return height_; }

  qreal DevicePixelRatio() const { return ratio_; }
  // A picture that already exists is drawn again at the new ratio from what its canvas recorded
  // (see TCanvas::RepaintAll); only when the canvas could not record it all is it scaled.
  void SetDevicePixelRatio(qreal ratio);

  bool Exists() const { return canvas_ != nullptr; }
  // Creates the picture on first use.
  TCanvas& Canvas();
  // What to show: null until the canvas is first asked for.
  const QImage& Image() const { return image_; }

  // Fired after every drawing operation on the canvas.
  std::function<void()> OnChange;

 private:
  QImage MakeImage() const;

  int width_;
  int height_;
  qreal ratio_ = 1.0;
  QImage image_;
  std::unique_ptr<TCanvas> canvas_;
};

}  // namespace tilemoor
