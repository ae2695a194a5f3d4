#pragma once

#include "Colors.h"
#include "Grid.h"

namespace tilemoor {

// Where the board's parts lie in its 400 x 400 picture and what colours they take.
// Cell (c, r), both 1..4, owns a 96-pixel square on a 100-pixel pitch and the gaps right of it
// and below it.

inline constexpr int kBoardPictureSide = 400;
inline constexpr int kCellPitch = 100;
inline constexpr int kSquareSide = 96;
inline constexpr int kTileFontHeight = 70;
// The part of the picture that shows, 4 squares and 3 gaps; the window is as wide.
inline constexpr int kVisibleBoardSide = 3 * kCellPitch + kSquareSide;

inline constexpr TColor kBoardBackgroundColor = 0x555555;
inline constexpr TColor kSquareOutlineColor = 0x999999;
inline constexpr TColor kSquareFillColor = clBlack;
inline constexpr TColor kSolvedTextColor = 0x555555;

constexpr int SquareLeft(int col) { return (col - 1) * kCellPitch; }
constexpr int SquareTop(int row) { return (row - 1) * kCellPitch; }

// Where something `extent` pixels long starts so that it sits centred in a square side, relative
// to the square's edge. The division truncates toward zero: an extent of 99 starts at -1.
constexpr int CentredOffset(int extent) { return (kSquareSide - extent) / 2; }

// The colour of a tile's number on an unsolved board: one colour per row of the ordered board.
constexpr TColor TileGroupColor(TileNumber value) {
  constexpr TColor kGroupColors[] = {clLime, clAqua, clYellow, clFuchsia};
  return kGroupColors[(value - 1) / 4];
}

}  // namespace tilemoor
