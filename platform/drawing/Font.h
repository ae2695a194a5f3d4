#pragma once

#include <QFont>
#include <QFontMetrics>
#include <QString>

#include "Colors.h"

namespace tilemoor {

// A canvas font: face name, height, colour and escapement, and the Qt font they make.
//
// Height is signed: a positive height is the character cell in pixels
// (ascent plus descent), a negative height the em size. For a positive height the font takes
// the largest em whose cell fits the height; with the faces we use that cell is the height
// exactly for the game's sizes (70 gives 70). Where a face jumps past a height (its metrics grow
// by whole pixels, sometimes two at once), the cell is still the asked height, the spare pixel
// below the descent.
//
// The escapement turns text about its reference point, in tenths of a degree, counterclockwise
// on screen. Changing the face or the height builds a fresh font and so drops the escapement;
// changing the colour does not.
//
// A face name starting with "@" asks for the vertical-writing form of the face after the "@":
// full-width characters lie a quarter turn counterclockwise in the line, so that a line turned
// to run down the page (escapement -900) shows them upright, one below the other (see
// TCanvas::TextOut). A face that cannot draw Japanese has no vertical form; the default face
// stands in for it.
class TFont {
 public:
  // The height a new font has: characters of 12 pixels (9 points at 96 dpi).
  static constexpr int kDefaultHeight = -12;
  static constexpr QChar kVerticalPrefix = u'@';

  TFont();  // the default face, kDefaultHeight, black

  const QString& Name() const { return name_; }
  void SetName(const QString& name);
  // The name asks for the vertical-writing form ("@" followed by a face).
  bool IsVertical() const { return name_.startsWith(kVerticalPrefix); }

  int Height() const { return height_; }
  // 0 stands for kDefaultHeight.
  void SetHeight(int height);

  TColor Color() const { return color_; }
  void SetColor(TColor color) { color_ = color; }

  int Escapement() const { return escapement_; }
  void SetEscapement(int tenthsOfDegree) { escapement_ = tenthsOfDegree; }

  // The Qt font for painting on our pictures, and its measurements there.
  const QFont& QtFont() const { return qtFont_; }
  const QFontMetrics& Metrics() const { return metrics_; }
  int EmPixels() const { return qtFont_.pixelSize(); }
  int CellHeight() const { return cellHeight_; }
  int Ascent() const { return metrics_.ascent(); }
  // The advance width of `text` in this font.
  int Advance(const QString& text) const { return metrics_.horizontalAdvance(text); }

 private:
  void Rebuild();

  QString name_;
  int height_ = kDefaultHeight;
  TColor color_ = clBlack;
  int escapement_ = 0;
  QFont qtFont_;
  QFontMetrics metrics_;
  int cellHeight_ = 0;
};

// The installed face that draws text for a font called `name` (with or without the "@").
QString FaceForFontName(const QString& name);

// The largest em in pixels whose character cell in `face` is no taller than `cellHeight` (at
// least 1). Measured once per face and height, then remembered.
int EmPixelsForCellHeight(const QString& face, int cellHeight);

// A Qt font of `face` with an em of `emPixels`, as our pictures draw it.
QFont MakeQtFont(const QString& face, int emPixels);

// The character cell (ascent plus descent) of a Qt font on our pictures.
int NaturalCellHeight(const QFont& font);

}  // namespace tilemoor
