/*
 * Paints the board in layers on a canvas that each painting method fetches anew. A full redraw
 * fills the background, draws the tiles cell by cell, then tests the puzzle and adds the mark if
 * it is solved. Tile numbers and the mark share one text routine, which picks the colour and
 * centres the text in its square.
 */
#include "BoardPainter.h"

#include <utility>

#include "Bitmap.h"
#include "BoardLayout.h"

namespace tilemoor {

BoardPainter::BoardPainter(Puzzle& puzzle, CanvasSource canvas) : puzzle_(puzzle), canvas_(std::move(canvas)) {}

bool BoardPainter::RedrawBoard() {
  TCanvas& canvas = Canvas();
  canvas.Pen.Color = kBoardBackgroundColor;
  canvas.Brush.SetColor(kBoardBackgroundColor);
  // The pen width is left as it is: its outline has the fill colour anyway.
  canvas.Rectangle(0, 0, kBoardPictureSide, kBoardPictureSide);

  for (int c = 1; c <= kBoardSide; ++c) {
    for (int r = 1; r <= kBoardSide; ++r) DrawTile(c, r);
  }

  // The test comes before the blank's position is read, because it also sets that position.
  const bool solved = puzzle_.IsSolved();
  if (solved) DrawCellText(puzzle_.BlankCol(), puzzle_.BlankRow(), QStringLiteral("*"));
  return solved;
}

void BoardPainter::DrawTile(int c, int r) {
  TCanvas& canvas = Canvas();
  canvas.Font.SetHeight(kTileFontHeight);
  canvas.Pen.Color = kSquareOutlineColor;
  canvas.Brush.SetColor(kSquareFillColor);
  // A celebration leaves the pen 4 pixels wide, so the width is set back for the outlines.
  canvas.Pen.Width = 1;
  const int left = SquareLeft(c);
  const int top = SquareTop(r);
  canvas.Rectangle(left, top, left + kSquareSide, top + kSquareSide);

  const TileNumber value = puzzle_.Board(c, r);
  if (value != kBlank) DrawCellText(c, r, QString::number(value));
}

void BoardPainter::DrawCellText(int c, int r, const QString& text) {
  TCanvas& canvas = Canvas();
  canvas.Font.SetColor(puzzle_.IsSolved() ? kSolvedTextColor : TileGroupColor(puzzle_.Board(c, r)));
  const int left = CentredOffset(canvas.TextWidth(text)) + SquareLeft(c);
  const int top = CentredOffset(canvas.TextHeight(text)) + SquareTop(r);
  canvas.TextOut(left, top, text);
}

BoardPainter::CanvasSource CanvasOf(TBitmap& picture) {
  return [&picture]() -> TCanvas& { return picture.Canvas(); };
}

}  // namespace tilemoor
