#pragma once

#include <QString>

#include "Font.h"

class QPainter;

namespace tilemoor {

// A line in a vertical font ("@" face): each full-width character (ideographs, kana, hangul, CJK
// punctuation, the full-width forms) takes a square of the cell height and stands upright; runs
// of other characters lie along the line with their advance.

// The line's length along its direction.
int VerticalAdvance(const TFont& font, const QString& text);

// Draws the line in the frame of its text cell: the line runs along x from 0, the cell spans y
// from 0 to the cell height. An upright character is turned a quarter counterclockwise and
// centred across the cell, its top toward the start of the line. The painter's font and pen are
// the caller's.
void DrawVerticalLine(QPainter& painter, const TFont& font, const QString& text);

}  // namespace tilemoor
