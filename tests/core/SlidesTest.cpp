/*
 * Checks which cells may be slid and what a slide does to the tiles, the blank's recorded cell and
 * the input hook. Most tests start from a solved row-order board with the blank at (4, 4), slide
 * towards a target cell, then read a row or column back. A slide takes the target and the blank's
 * cell, both column first, and shifts the tiles between them by one. The hook's counter tells
 * whether the slide found the board on a goal.
 */
#include <gtest/gtest.h>

#include <vector>

#include "PuzzleFixture.h"

namespace tilemoor {
namespace {

using testing::PuzzleFixture;

std::vector<TileNumber> Column(const Puzzle& p, int c) {
  return {p.Board(c, 1), p.Board(c, 2), p.Board(c, 3), p.Board(c, 4)};
}
std::vector<TileNumber> Row(const Puzzle& p, int r) {
  return {p.Board(1, r), p.Board(2, r), p.Board(3, r), p.Board(4, r)};
}

// The row-order board with the goals loaded and the blank located at (4, 4).
struct SolvedRowOrder : PuzzleFixture {
  // IsSolved comes last because it scans the board for the blank, which ResetBoard leaves
  // unrecorded. Its own success does not run the hook, so disableCalls is still 0 afterwards.
  SolvedRowOrder() {
    puzzle.ResetBoard();
    puzzle.LoadGoalPatterns();
    puzzle.IsSolved();
  }
};

TEST(CanSlide, AcceptsTheBlanksRowAndColumn) {
  PuzzleFixture f;
  f.SetRows({{{1, 2, 3, 4}, {5, 16, 7, 8}, {9, 10, 11, 12}, {13, 14, 15, 6}}});
  f.puzzle.IsSolved();
  ASSERT_EQ(f.puzzle.BlankCol(), 2);
  ASSERT_EQ(f.puzzle.BlankRow(), 2);

  struct Case {
    int col, row;
    bool expected;
  };
  // Distance does not matter, only the shared line: (2, 4) is two cells from the blank at (2, 2)
  // and still slides. The blank's own cell does not.
  for (const Case& tc : {Case{2, 2, false}, Case{1, 1, false}, Case{3, 3, false}, Case{4, 4, false}, Case{2, 1, true},
                         Case{2, 4, true}, Case{1, 2, true}, Case{4, 2, true}}) {
    EXPECT_EQ(f.puzzle.CanSlide(tc.col, tc.row), tc.expected) << "(" << tc.col << ", " << tc.row << ")";
  }
}

TEST(SlideTiles, WorkedExamples) {
  struct Case {
    const char* name;
    std::vector<std::pair<int, int>> targets;
    bool checkColumn;
    int line;
    std::vector<TileNumber> expected;
  };
  const std::vector<Case> cases = {
      {"up three", {{4, 1}}, true, 4, {16, 4, 8, 12}},
      {"up two", {{4, 2}}, true, 4, {4, 16, 8, 12}},
      {"left three", {{1, 4}}, false, 4, {16, 13, 14, 15}},
      {"up then left", {{4, 1}, {1, 1}}, false, 1, {16, 1, 2, 3}},
      {"left one then back", {{3, 4}, {4, 4}}, false, 4, {13, 14, 15, 16}},
      {"up one then down", {{4, 3}, {4, 4}}, true, 4, {4, 8, 12, 16}},
  };
  for (const Case& tc : cases) {
    SCOPED_TRACE(tc.name);
    SolvedRowOrder f;
    // The blank is read afresh for each target, since the slide before has moved it. In "up then
    // left" the first slide makes row 1 read 1, 2, 3, 16, and the second turns it into 16, 1, 2,
    // 3.
    for (auto [c, r] : tc.targets) f.puzzle.SlideTiles(c, r, f.puzzle.BlankCol(), f.puzzle.BlankRow());
    EXPECT_EQ(tc.checkColumn ? Column(f.puzzle, tc.line) : Row(f.puzzle, tc.line), tc.expected);
    const auto [lastCol, lastRow] = tc.targets.back();
    EXPECT_EQ(f.puzzle.BlankCol(), lastCol);
    EXPECT_EQ(f.puzzle.BlankRow(), lastRow);
  }
}

TEST(SlideTiles, ThreeTileSlideMovesEachOneCell) {
  SolvedRowOrder f;
  const Grid before = f.puzzle.Board;
  f.puzzle.SlideTiles(1, 4, 4, 4);
  EXPECT_EQ(Row(f.puzzle, 4), (std::vector<TileNumber>{16, 13, 14, 15}));
  for (int r = 1; r <= 3; ++r)
    for (int c = 1; c <= 4; ++c) EXPECT_EQ(f.puzzle.Board(c, r), before(c, r));
}

TEST(SlideTiles, DisablesInputOnAGoal) {
  SolvedRowOrder f;
  f.puzzle.SlideTiles(4, 1, 4, 4);
  EXPECT_EQ(f.disableCalls, 0);
  // Sliding back restores the row order, so this second slide is the one that reports.
  f.puzzle.SlideTiles(4, 4, f.puzzle.BlankCol(), f.puzzle.BlankRow());
  EXPECT_EQ(f.disableCalls, 1);
  EXPECT_EQ(f.puzzle.Board, f.puzzle.GoalPatterns()[GoalRowOrder]);
}

TEST(SlideTiles, TargetOnTheBlankChangesNothing) {
  SolvedRowOrder f;
  const Grid before = f.puzzle.Board;
  f.puzzle.SlideTiles(4, 4, 4, 4);
  EXPECT_EQ(f.puzzle.Board, before);
  // The goal check runs even when no tile moves, and this board is already solved.
  EXPECT_EQ(f.disableCalls, 1);

  PuzzleFixture unsolved;  // goals not loaded: the same no-op slide reports nothing
  unsolved.puzzle.ResetBoard();
  unsolved.puzzle.SlideTiles(4, 4, 4, 4);
  EXPECT_EQ(unsolved.disableCalls, 0);
  EXPECT_EQ(unsolved.puzzle.BlankCol(), 4);
}

TEST(SlideTiles, IgnoresCellsOffTheBoard) {
  SolvedRowOrder f;
  const Grid before = f.puzzle.Board;
  // Each array holds the target's column and row, then the blank's. The last two have a valid
  // target but a blank off the board.
  for (auto [c, r, bc, br] : {std::array{0, 4, 4, 4}, std::array{5, 4, 4, 4}, std::array{4, 0, 4, 4},
                              std::array{4, -7, 4, 4}, std::array{4, 1, 4, 5}, std::array{1, 4, 0, 4}}) {
    f.puzzle.SlideTiles(c, r, bc, br);
    EXPECT_EQ(f.puzzle.Board, before);
  }
  // The board is on a goal throughout, so a count of 0 shows that these calls end before the goal
  // check.
  EXPECT_EQ(f.disableCalls, 0);
}

}  // namespace
}  // namespace tilemoor
