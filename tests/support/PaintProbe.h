#pragma once

// Reading a painted picture back: where the ink lies and what colour it has.

#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QRect>
#include <algorithm>
#include <cstdlib>
#include <functional>
#include <iostream>
#include <sstream>
#include <string>

#include "Bitmap.h"
#include "Canvas.h"
#include "Colors.h"

namespace tilemoor::testing {

// The colour a test picture starts out in: nothing the game draws has it.
inline constexpr TColor kPaper = 0x203040;

// Covers the whole picture with paper, pen and brush alike; returns the picture's area.
inline QRect CoverWithPaper(TBitmap& picture) {
  TCanvas& canvas = picture.Canvas();
  canvas.Pen.Color = kPaper;
  canvas.Brush.SetColor(kPaper);
  canvas.Rectangle(0, 0, picture.Width(), picture.Height());
  return QRect(0, 0, picture.Width(), picture.Height());
}

// A picture covered in paper, with its canvas at hand: the start of a drawing test.
struct PaperPicture {
  PaperPicture(int width, int height) : picture(width, height), canvas(picture.Canvas()) { Clear(); }
  // Back to bare paper.
  void Clear() { CoverWithPaper(picture); }
  QRect WholePicture() const { return QRect(0, 0, picture.Width(), picture.Height()); }

  TBitmap picture;
  TCanvas& canvas;
};

// The smallest box (inclusive edges) holding every pixel of `area` that is not `paper`;
// isNull() when there is none.
inline QRect InkBox(const TCanvas& canvas, const QRect& area, TColor paper) {
  int left = area.right() + 1, top = area.bottom() + 1, right = area.left() - 1, bottom = area.top() - 1;
  for (int y = area.top(); y <= area.bottom(); ++y) {
    for (int x = area.left(); x <= area.right(); ++x) {
      if (canvas.Pixels(x, y) == paper) continue;
      left = std::min(left, x);
      right = std::max(right, x);
      top = std::min(top, y);
      bottom = std::max(bottom, y);
    }
  }
  if (right < left) return QRect();
  return QRect(QPoint(left, top), QPoint(right, bottom));
}

// Calls `visit` for every pixel of `area` with its colour.
inline void ForEachPixel(const TCanvas& canvas, const QRect& area,
                         const std::function<void(int x, int y, TColor color)>& visit) {
  for (int y = area.top(); y <= area.bottom(); ++y)
    for (int x = area.left(); x <= area.right(); ++x) visit(x, y, canvas.Pixels(x, y));
}

// Compares every pixel of `area` with `expected(x, y)`; describes the first difference, or
// returns an empty text when there is none.
inline std::string FirstDifference(const TCanvas& canvas, const QRect& area,
                                   const std::function<TColor(int x, int y)>& expected) {
  for (int y = area.top(); y <= area.bottom(); ++y) {
    for (int x = area.left(); x <= area.right(); ++x) {
      const TColor want = expected(x, y);
      const TColor got = canvas.Pixels(x, y);
      if (got == want) continue;
      std::ostringstream out;
      out << "pixel " << x << "," << y << " is " << std::hex << got << ", expected " << want;
      return out.str();
    }
  }
  return {};
}

// "" when `got` has the size, pixel ratio and pixels of `want`; else where they first differ.
inline std::string FirstDifference(const QImage& got, const QImage& want) {
  if (got.size() != want.size() || got.devicePixelRatio() != want.devicePixelRatio()) return "sizes differ";
  for (int y = 0; y < want.height(); ++y)
    for (int x = 0; x < want.width(); ++x)
      if (got.pixel(x, y) != want.pixel(x, y)) {
        std::ostringstream out;
        out << "device pixel " << x << "," << y << ": " << std::hex << got.pixel(x, y) << " instead of "
            << want.pixel(x, y);
        return out.str();
      }
  return {};
}

// Leaves a copy of `image` at `file` for people to look at. No test depends on it: a picture
// that cannot be saved is only reported.
inline void SaveToLookAt(const QImage& image, const QString& file) {
  QDir().mkpath(QFileInfo(file).absolutePath());
  if (!image.save(file)) std::cerr << "could not save " << file.toStdString() << "\n";
}

// True when `pixel` is `ink` blended over black, as antialiased text on a black square is: the
// ink's zero channels stay zero and its other channels (all equal in the game's colours) rise
// together, never past the ink's own value.
inline bool IsShadeOf(TColor pixel, TColor ink) {
  const int inkChannels[] = {RedOf(ink), GreenOf(ink), BlueOf(ink)};
  const int pixelChannels[] = {RedOf(pixel), GreenOf(pixel), BlueOf(pixel)};
  int level = -1;
  for (int i = 0; i < 3; ++i) {
    if (inkChannels[i] == 0) {
      if (pixelChannels[i] != 0) return false;
      continue;
    }
    if (pixelChannels[i] > inkChannels[i]) return false;
    if (level >= 0 && std::abs(pixelChannels[i] - level) > 1) return false;
    level = pixelChannels[i];
  }
  return true;
}

}  // namespace tilemoor::testing
