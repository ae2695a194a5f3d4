#include "Bitmap.h"

#include <QPainter>
#include <QtMath>

namespace tilemoor {
namespace {

// Device pixels enough for `logical` logical ones, and not one more for the product's rounding
// error: 400 x 1.1 comes out 440.00000000000006, and a 441st column would lie outside every
// rectangle over the whole picture.
int DevicePixels(int logical, qreal ratio) { return qCeil(logical * ratio - 1e-6); }

// The picture of a canvas that could not record everything on it (past TCanvas::kMostRecorded):
// the old picture scaled onto `rendered`, made at the new ratio, `width` x `height` logical pixels.
void ScalePictureOnto(QImage& rendered, const QImage& old, int width, int height) {
  QPainter painter(&rendered);
  painter.setRenderHint(QPainter::SmoothPixmapTransform);
  painter.drawImage(QRectF(0, 0, width, height), old);
}

}  // namespace

TBitmap::TBitmap(int width, int height) : width_(width), height_(height) {}

QImage TBitmap::MakeImage() const {
  QImage image(DevicePixels(width_, ratio_), DevicePixels(height_, ratio_), QImage::Format_RGB32);
  image.setDevicePixelRatio(ratio_);
  return image;
}

void TBitmap::SetDevicePixelRatio(qreal ratio) {
  if (ratio == ratio_) return;
  ratio_ = ratio;
  if (!Exists()) return;
  QImage rendered = MakeImage();
  if (canvas_->CanRepaintAll()) {
    image_ = rendered;  // the canvas draws on image_ itself
    canvas_->RepaintAll();
  } else {
    ScalePictureOnto(rendered, image_, width_, height_);
    image_ = rendered;
  }
  if (OnChange) OnChange();
}

TCanvas& TBitmap::Canvas() {
  if (!canvas_) {
    image_ = MakeImage();
    image_.fill(ToQColor(clWhite));
    canvas_ = std::make_unique<TCanvas>(image_);
    canvas_->OnChange = [this] {
      if (OnChange) OnChange();
    };
  }
  return *canvas_;
}

}  // namespace tilemoor
