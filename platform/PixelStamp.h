#pragma once

#include <QImage>
#include <QPointF>
#include <QRectF>
#include <QRgb>
#include <QtGlobal>
#include <functional>
#include <optional>
#include <vector>

class QPainter;

namespace tilemoor {

// The pixels a drawing operation sets whatever lies below them, kept so that the same operation
// can later be repeated by copying them instead of rasterising it again.
//
// An operation is taken down by painting it twice, over black and over white, on scratch pictures
// at the picture's pixel ratio and with its anchor point at the same place within a device pixel
// as on the picture: a pixel that comes out the same both times is the operation's own. Painting
// is translation-invariant for whole device pixels, so putting those pixels back at another anchor
// that lies the same within its pixel gives what painting there would have given, bit for bit.
// An operation that blends into what lies below (antialiased ink outside an opaque box) has no
// stamp and is painted each time.
struct StampRun {
  qint16 y = 0;  // device pixels from the anchor's pixel
  qint16 x = 0;
  quint16 length = 0;
  QRgb color = 0;
};
using Stamp = std::vector<StampRun>;

// Paints the operation with the painter's logical origin on its anchor point.
using StampPainting = std::function<void(QPainter&)>;

// Takes an operation down at `ratio`, its anchor `phase` device pixels (each 0 <= p < 1) right
// of and below the top-left corner of its pixel. `reach` is the logical area around the anchor
// that its ink may touch; ink found at the scratch pictures' border, past a margin around it,
// means it may reach further and gives no stamp.
std::optional<Stamp> TakeStamp(QImage::Format format, qreal ratio, QPointF phase, const QRectF& reach,
                               const StampPainting& paint);

// Puts a stamp on `picture` with its anchor in device pixel `anchor`, clipped to the picture.
// With `color`, every pixel takes that colour instead of its own.
void PutStamp(QImage& picture, QPoint anchor, const Stamp& stamp, std::optional<QRgb> color = std::nullopt);

// Where logical point (x, y) lies on a picture of `ratio`: its device pixel and its place in it.
struct DevicePlace {
  QPoint pixel;
  QPointF phase;
};
DevicePlace PlaceOnDevice(int x, int y, qreal ratio);

// Whether the canvas copies stamps (on by default). Off, everything is rasterised every time, as
// the tests that compare the two need.
bool StampsEnabled();
void SetStampsEnabled(bool enabled);

}  // namespace tilemoor
