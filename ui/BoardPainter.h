#pragma once

#include <QString>
#include <functional>

#include "Canvas.h"
#include "Puzzle.h"

namespace tilemoor {

class TBitmap;

// Paints the whole board picture from the puzzle: background, the sixteen squares, the numbers in
// their group colours, and on a solved board grey numbers with a "*" on the blank.
//
// The canvas is fetched on every use, so the picture behind it can be created on first use.
class BoardPainter {
 public:
  using CanvasSource = std::function<TCanvas&()>;

  BoardPainter(Puzzle& puzzle, CanvasSource canvas);

  // Paints everything and returns what its own solved test found; on a solved board the "*"
  // goes on the blank's cell as that very test located it.
  bool RedrawBoard();
  // Paints the square of cell (c, r) and, unless it holds the blank, its number.
  void DrawTile(int c, int r);
  // Draws text centred in the square of cell (c, r), coloured by the solved state and the value
  // in that cell. Leaves the brush as it finds it (solid black after DrawTile).
  void DrawCellText(int c, int r, const QString& text);

 private:
  TCanvas& Canvas() { return canvas_(); }

  Puzzle& puzzle_;
  CanvasSource canvas_;
};

// A canvas source for a picture: its canvas, created on first use.
BoardPainter::CanvasSource CanvasOf(TBitmap& picture);

}  // namespace tilemoor
