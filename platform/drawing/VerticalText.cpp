#include "VerticalText.h"

#include <QPainter>
#include <algorithm>
#include <iterator>
#include <vector>

namespace tilemoor {
namespace {

// East Asian wide and full-width characters: ideographs, kana, hangul, CJK punctuation and the
// full-width forms. In vertical writing these stand upright; everything else lies along the line.
bool StandsUprightInVerticalText(char32_t c) {
  struct Range {
    char32_t first, last;
  };
  static constexpr Range kUpright[] = {
      {0x1100, 0x115F}, {0x2E80, 0x303E}, {0x3041, 0x33FF}, {0x3400, 0x4DBF}, {0x4E00, 0x9FFF}, {0xA000, 0xA4CF},
      {0xAC00, 0xD7A3}, {0xF900, 0xFAFF}, {0xFE30, 0xFE4F}, {0xFF00, 0xFF60}, {0xFFE0, 0xFFE6}, {0x20000, 0x3FFFD},
  };
  return std::any_of(std::begin(kUpright), std::end(kUpright),
                     [c](const Range& r) { return c >= r.first && c <= r.last; });
}

// A stretch of a vertical line: one upright character, or a run of characters lying along it.
struct VerticalPiece {
  QString text;
  bool upright = false;
  int start = 0;   // from the reference point along the line
  int length = 0;  // along the line
};

// Splits a line in a vertical font into its pieces. An upright character takes a square of the
// font's cell height; a lying run takes its advance.
std::vector<VerticalPiece> LayOutVertically(const TFont& font, const QString& text) {
  std::vector<VerticalPiece> pieces;
  for (const char32_t c : text.toUcs4()) {
    const bool upright = StandsUprightInVerticalText(c);
    if (upright || pieces.empty() || pieces.back().upright) {
      const int start = pieces.empty() ? 0 : pieces.back().start + pieces.back().length;
      pieces.push_back({QString(), upright, start, 0});
    }
    VerticalPiece& piece = pieces.back();
    piece.text += QString::fromUcs4(&c, 1);
    piece.length = upright ? font.CellHeight() : font.Advance(piece.text);
  }
  return pieces;
}

}  // namespace

int VerticalAdvance(const TFont& font, const QString& text) {
  const std::vector<VerticalPiece> pieces = LayOutVertically(font, text);
  return pieces.empty() ? 0 : pieces.back().start + pieces.back().length;
}

void DrawVerticalLine(QPainter& painter, const TFont& font, const QString& text) {
  const int cell = font.CellHeight();
  for (const VerticalPiece& piece : LayOutVertically(font, text)) {
    if (!piece.upright) {
      painter.drawText(QPoint(piece.start, font.Ascent()), piece.text);
      continue;
    }
    const int spare = cell - font.Advance(piece.text);
    painter.save();
    painter.translate(piece.start, cell - spare / 2);
    painter.rotate(-90);
    painter.drawText(QPoint(0, font.Ascent()), piece.text);
    painter.restore();
  }
}

}  // namespace tilemoor
