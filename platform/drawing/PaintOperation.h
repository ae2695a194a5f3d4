#pragma once

#include <QImage>

#include "Canvas.h"

namespace tilemoor {

// Paints one canvas operation on `picture` with the pen, brush and font it carries (see TCanvas
// for what each one draws): rectangles and lines without antialiasing, text in its cell turned
// by the font's escapement.
void PaintOperation(QImage& picture, const TCanvas::Operation& operation);

}  // namespace tilemoor
