/*
 * Records what a painting operation draws as horizontal runs of one colour, and copies them back
 * at other places. PlaceOnDevice splits a point into pixel and phase: the phase goes to TakeStamp,
 * the pixel to PutStamp. Runs are ordered by row, then column, and count from the anchor's pixel.
 * Scan lines are handled as raw 32-bit words, so both pictures need the same 32-bit format.
 */
#include "PixelStamp.h"

#include <QPainter>
#include <QTransform>
#include <QtMath>
#include <algorithm>

namespace tilemoor {
namespace {

bool stampsEnabled = true;

constexpr int kBorder = 4;  // device pixels of scratch picture kept free of ink around the reach

void PaintOnScratch(QImage& scratch, qreal ratio, QPointF anchor, const StampPainting& paint) {
  QPainter painter(&scratch);
  // Scales logical units to device pixels and puts the origin on the anchor: at ratio 1.5 with the
  // anchor at 10.25, logical x = 2 lands on 13.25.
  painter.setTransform(QTransform(ratio, 0, 0, ratio, anchor.x(), anchor.y()));
  paint(painter);
}

bool HasInkOnBorder(const QImage& black, const QImage& white) {
  const int w = black.width(), h = black.height();
  for (int y = 0; y < h; ++y) {
    const bool edgeRow = y < kBorder || y >= h - kBorder;
    const auto* b = reinterpret_cast<const QRgb*>(black.constScanLine(y));
    const auto* c = reinterpret_cast<const QRgb*>(white.constScanLine(y));
    for (int x = 0; x < w; ++x) {
      // Inner rows jump from the left strip to the right one: with w = 20, x runs over 0-3 and
      // then 16-19.
      if (!edgeRow && x == kBorder) x = w - kBorder;  // only the border ring
      if (b[x] != 0xFF000000u || c[x] != 0xFFFFFFFFu) return true;
    }
  }
  return false;
}

}  // namespace

bool StampsEnabled() { return stampsEnabled; }
void SetStampsEnabled(bool enabled) { stampsEnabled = enabled; }

DevicePlace PlaceOnDevice(int x, int y, qreal ratio) {
  const qreal dx = x * ratio, dy = y * ratio;
  // Flooring keeps the phase in 0 <= p < 1 for negative points too: x = -1 at ratio 1.5 gives
  // -1.5, hence pixel -2 and phase 0.5, where truncation would give -1 and -0.5.
  const qreal fx = std::floor(dx), fy = std::floor(dy);
  return {QPoint(static_cast<int>(fx), static_cast<int>(fy)), QPointF(dx - fx, dy - fy)};
}

std::optional<Stamp> TakeStamp(QImage::Format format, qreal ratio, QPointF phase, const QRectF& reach,
                               const StampPainting& paint) {
  // The extra pixel beyond the border leaves room for the phase, which shifts ink right and down
  // by less than one pixel. At ratio 1.5, a reach from (-2, 0) of size 10 x 4 becomes (-3, 0), 15
  // x 6, then (-8, -5), 25 x 16, so the anchor is (8, 5).
  const QRect area = QRectF(reach.topLeft() * ratio, reach.size() * ratio)
                         .toAlignedRect()
                         .adjusted(-kBorder - 1, -kBorder - 1, kBorder + 1, kBorder + 1);
  if (area.width() > 32767 || area.height() > 32767) return std::nullopt;  // runs count in 16 bits
  const QPoint anchor = -area.topLeft();  // the anchor's pixel within the scratch pictures
  QImage black(area.size(), format);
  QImage white(area.size(), format);
  black.fill(0xFF000000u);
  white.fill(0xFFFFFFFFu);
  PaintOnScratch(black, ratio, QPointF(anchor) + phase, paint);
  PaintOnScratch(white, ratio, QPointF(anchor) + phase, paint);
  if (HasInkOnBorder(black, white)) return std::nullopt;

  Stamp stamp;
  for (int y = 0; y < area.height(); ++y) {
    const auto* b = reinterpret_cast<const QRgb*>(black.constScanLine(y));
    const auto* c = reinterpret_cast<const QRgb*>(white.constScanLine(y));
    for (int x = 0; x < area.width(); ++x) {
      if (b[x] != c[x]) {
        // Untouched, or blended with what lay below: the latter cannot be copied.
        if (b[x] != 0xFF000000u || c[x] != 0xFFFFFFFFu) return std::nullopt;
        continue;
      }
      const auto runY = static_cast<qint16>(y - anchor.y());
      const auto runX = static_cast<qint16>(x - anchor.x());
      StampRun* last = stamp.empty() ? nullptr : &stamp.back();
      if (last && last->y == runY && last->x + last->length == runX && last->color == b[x]) {
        ++last->length;
      } else {
        stamp.push_back({runY, runX, 1, b[x]});
      }
    }
  }
  stamp.shrink_to_fit();
  // An operation that leaves no ink gives an empty stamp, which is valid and puts nothing; nullopt
  // means it has to be painted instead.
  return stamp;
}

void PutStamp(QImage& picture, QPoint anchor, const Stamp& stamp, std::optional<QRgb> color) {
  const int width = picture.width(), height = picture.height();
  uchar* const bits = picture.bits();  // detaches once, here
  const qsizetype stride = picture.bytesPerLine();
  for (const StampRun& run : stamp) {
    const int y = anchor.y() + run.y;
    if (y < 0 || y >= height) continue;
    // The right end is exclusive. Anchor x = 2 with a run at -5 of length 8 covers -3 to 5,
    // clipped to pixels 0-4.
    const int left = std::max(anchor.x() + run.x, 0);
    const int right = std::min(anchor.x() + run.x + run.length, width);
    if (left >= right) continue;
    auto* line = reinterpret_cast<QRgb*>(bits + y * stride);
    std::fill(line + left, line + right, color ? *color : run.color);
  }
}

}  // namespace tilemoor
