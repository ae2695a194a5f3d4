#pragma once

#include <array>
#include <cassert>
#include <cstdint>

namespace tilemoor {

// A tile number: 1..15 are the tiles, 16 is the blank, 0 only before the state is set up.
using TileNumber = std::int32_t;

inline constexpr int kBoardSide = 4;
inline constexpr TileNumber kBlank = 16;

// True when (col, row) names a cell of the board; both run 1..4.
constexpr bool IsOnBoard(int col, int row) { return col >= 1 && col <= kBoardSide && row >= 1 && row <= kBoardSide; }

// A 4 x 4 grid of tile numbers, indexed column first and from 1, as the board is talked about:
// grid(c, r) is the tile in column c (1 at the left), row r (1 at the top). Zero-filled.
class Grid {
 public:
  constexpr TileNumber& operator()(int col, int row) { return cells_[IndexOf(col, row)]; }
  constexpr TileNumber operator()(int col, int row) const { return cells_[IndexOf(col, row)]; }

  constexpr bool operator==(const Grid&) const = default;

 private:
  static constexpr std::size_t IndexOf(int col, int row) {
    assert(IsOnBoard(col, row));
    return static_cast<std::size_t>((col - 1) * kBoardSide + (row - 1));
  }

  std::array<TileNumber, kBoardSide * kBoardSide> cells_{};
};

// A cell of the board, by its column and row.
struct Cell {
  int col = 0;
  int row = 0;

  constexpr bool operator==(const Cell&) const = default;
};

// The cell that holds the blank, found by looking; on a board without one (zero-filled, before
// its first reset) the bottom-right corner, where the blank starts.
constexpr Cell BlankCell(const Grid& grid) {
  for (int row = 1; row <= kBoardSide; ++row)
    for (int col = 1; col <= kBoardSide; ++col)
      if (grid(col, row) == kBlank) return {col, row};
  return {kBoardSide, kBoardSide};
}

}  // namespace tilemoor
