/*
 * Turns boards written as rows into grids, and serves scripted draws in order before any fallback
 * source.
 */
#include "PuzzleFixture.h"

#include <stdexcept>

namespace tilemoor::testing {

Grid GridFromRows(const Rows& rows) {
  Grid grid;
  // Rows count from 0, row first; the grid from 1, column first: rows[0][3] becomes grid(4, 1).
  for (int r = 1; r <= kBoardSide; ++r)
    for (int c = 1; c <= kBoardSide; ++c) grid(c, r) = rows[r - 1][c - 1];
  return grid;
}

std::int32_t ScriptedRandom::RandomBelow(std::int32_t n) {
  if (draws_.empty()) {
    if (rest_ == nullptr) throw std::logic_error("scripted draws used up");
    return rest_->RandomBelow(n);
  }
  const std::int32_t v = draws_.front();
  draws_.pop_front();
  if (v < 0 || v >= n) throw std::logic_error("scripted draw out of range");
  return v;
}

}  // namespace tilemoor::testing
