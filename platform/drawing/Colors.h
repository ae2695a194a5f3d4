#pragma once

#include <QColor>
#include <cstdint>

namespace tilemoor {

// A colour as one number, $BBGGRR: blue in the high byte and red in the low byte.
using TColor = std::int32_t;

inline constexpr TColor clBlack = 0x000000;
inline constexpr TColor clWhite = 0xFFFFFF;
inline constexpr TColor clLime = 0x00FF00;
inline constexpr TColor clAqua = 0xFFFF00;
inline constexpr TColor clYellow = 0x00FFFF;
inline constexpr TColor clFuchsia = 0xFF00FF;

constexpr int RedOf(TColor color) { return color & 0xFF; }
constexpr int GreenOf(TColor color) { return (color >> 8) & 0xFF; }
constexpr int BlueOf(TColor color) { return (color >> 16) & 0xFF; }

constexpr TColor ColorFromRgb(int red, int green, int blue) {
  return (blue & 0xFF) << 16 | (green & 0xFF) << 8 | (red & 0xFF);
}

inline QColor ToQColor(TColor color) { return QColor(RedOf(color), GreenOf(color), BlueOf(color)); }

inline TColor FromQRgb(QRgb rgb) { return ColorFromRgb(qRed(rgb), qGreen(rgb), qBlue(rgb)); }

}  // namespace tilemoor
