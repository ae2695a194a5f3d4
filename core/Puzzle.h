#pragma once

#include <array>
#include <cstdint>
#include <functional>

#include "Grid.h"
#include "RandomSource.h"

namespace tilemoor {

// The goal arrangements, in the order the solved test checks them.
enum GoalIndex { GoalRowOrder, GoalSpiral, GoalDiagonal, GoalReversed, GoalCount };

// The puzzle: the board, where the blank was last found, the four goal arrangements, and the
// moves. The game keeps one; tests make as many as they like.
//
// Only IsSolved() brings BlankCol()/BlankRow() up to date, so a caller that needs the blank's
// cell runs IsSolved() first. Everything starts zero-filled: until LoadGoalPatterns() has run
// no board counts as solved.
class Puzzle {
 public:
  // Called whenever a slide leaves the board in a goal arrangement.
  using BoardInputHook = std::function<void()>;

  Puzzle(RandomSource& random, BoardInputHook disableBoardInput);

  // The tiles, Board(c, r). Writable so that the owner (and a test) can set up a position.
  Grid Board;

  std::int32_t BlankCol() const { return blankCol_; }
  std::int32_t BlankRow() const { return blankRow_; }
  const std::array<Grid, GoalCount>& GoalPatterns() const { return goals_; }

  // Puts the tiles in row order with the blank bottom right. Leaves the blank's cell alone.
  void ResetBoard();
  // Fills the four goal grids from their digit texts.
  void LoadGoalPatterns();
  // True when the board equals any goal. Always scans all 16 cells and relocates the blank.
  bool IsSolved();

  // The move rule: the cell shares the blank's column or row and is not the blank itself.
  bool CanSlide(std::int32_t col, std::int32_t row) const;
  // Moves the blank to (col, row), shifting the tiles between one cell toward the blank's old
  // place, then runs the solved test and reports a goal through the board input hook.
  // A target or blank outside the board is ignored.
  void SlideTiles(std::int32_t col, std::int32_t row, std::int32_t blankCol, std::int32_t blankRow);
  // Random legal slides, in passes of 100 vertical + horizontal pairs, until the board is unsolved.
  void Shuffle();

 private:
  std::int32_t DrawOtherThan(std::int32_t current);

  RandomSource& random_;
  BoardInputHook disableBoardInput_;
  std::int32_t blankCol_ = 0;
  std::int32_t blankRow_ = 0;
  std::array<Grid, GoalCount> goals_{};
};

}  // namespace tilemoor
