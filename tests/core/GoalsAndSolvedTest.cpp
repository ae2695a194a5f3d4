/*
 * Checks how a puzzle's goal arrangements, board reset and solved test work together. IsSolved
 * does two jobs: it compares the board with the loaded goals and it records where the blank, tile
 * 16, lies. Loading goals or changing the board does not do the second job, so the tests call
 * IsSolved before they rely on BlankCol and BlankRow. Boards are written here as rows, top row
 * first, while a Grid is indexed column first.
 */
#include <gtest/gtest.h>

#include "PuzzleFixture.h"

namespace tilemoor {
namespace {

using namespace tilemoor::testing;

constexpr Rows kRowOrder = kRowOrderRows;
constexpr Rows kSpiral = {{{1, 2, 3, 4}, {12, 13, 14, 5}, {11, 16, 15, 6}, {10, 9, 8, 7}}};
constexpr Rows kDiagonal = {{{7, 11, 14, 16}, {4, 8, 12, 15}, {2, 5, 9, 13}, {1, 3, 6, 10}}};
constexpr Rows kReversed = {{{16, 15, 14, 13}, {12, 11, 10, 9}, {8, 7, 6, 5}, {4, 3, 2, 1}}};

TEST(GoalPatterns, LoadTheFourArrangements) {
  PuzzleFixture f;
  // Until they are loaded, the goals equal an empty grid, which no laid-out board matches.
  for (const Grid& g : f.puzzle.GoalPatterns()) EXPECT_EQ(g, Grid{});

  f.puzzle.LoadGoalPatterns();
  const auto& goals = f.puzzle.GoalPatterns();
  EXPECT_EQ(goals[GoalRowOrder], GridFromRows(kRowOrder));
  EXPECT_EQ(goals[GoalSpiral], GridFromRows(kSpiral));
  EXPECT_EQ(goals[GoalDiagonal], GridFromRows(kDiagonal));
  EXPECT_EQ(goals[GoalReversed], GridFromRows(kReversed));
  // Indexing is column first.
  EXPECT_EQ(goals[GoalSpiral](1, 2), 12);
  EXPECT_EQ(goals[GoalDiagonal](1, 1), 7);
  EXPECT_EQ(goals[GoalReversed](4, 4), 1);
}

TEST(ResetBoard, LaysOutRowOrder) {
  PuzzleFixture f;
  f.SetRows(kSpiral);
  ASSERT_FALSE(f.puzzle.IsSolved());  // goals not loaded; relocates the blank to (2, 3)
  ASSERT_EQ(f.puzzle.BlankCol(), 2);
  ASSERT_EQ(f.puzzle.BlankRow(), 3);

  // The reset rewrites the tiles only: the blank's recorded cell stays at the spiral's (2, 3),
  // though tile 16 now lies at (4, 4).
  f.puzzle.ResetBoard();
  EXPECT_EQ(f.puzzle.Board, GridFromRows(kRowOrder));
  EXPECT_EQ(f.puzzle.BlankCol(), 2);
  EXPECT_EQ(f.puzzle.BlankRow(), 3);

  // Called for its scan alone; the result does not matter here.
  f.puzzle.IsSolved();
  EXPECT_EQ(f.puzzle.BlankCol(), 4);
  EXPECT_EQ(f.puzzle.BlankRow(), 4);
}

TEST(IsSolved, NothingIsSolvedBeforeGoalsLoad) {
  PuzzleFixture f;
  EXPECT_EQ(f.puzzle.Board, Grid{});
  EXPECT_EQ(f.puzzle.BlankCol(), 0);
  EXPECT_EQ(f.puzzle.BlankRow(), 0);

  f.puzzle.ResetBoard();
  EXPECT_FALSE(f.puzzle.IsSolved());
  EXPECT_EQ(f.puzzle.BlankCol(), 4);
  EXPECT_EQ(f.puzzle.BlankRow(), 4);

  f.puzzle.LoadGoalPatterns();
  EXPECT_TRUE(f.puzzle.IsSolved());
  EXPECT_EQ(f.puzzle.BlankCol(), 4);
  EXPECT_EQ(f.puzzle.BlankRow(), 4);
}

struct SolvedCase {
  const char* name;
  Rows rows;
  bool solved;
  int blankCol;
  int blankRow;
};

// Works on its own copy and visits each cell once, so a swapped value is not swapped back.
// Swapped(kRowOrder, 14, 15) ends in the row 13, 15, 14, 16.
Rows Swapped(Rows rows, TileNumber a, TileNumber b) {
  for (auto& row : rows)
    for (auto& v : row) v = v == a ? b : v == b ? a : v;
  return rows;
}

// CTest names each case by its name alone, never by its bytes.
void PrintTo(const SolvedCase& tc, std::ostream* os) { *os << tc.name; }

class IsSolvedCase : public ::testing::TestWithParam<SolvedCase> {};

TEST_P(IsSolvedCase, FindsGoalAndBlank) {
  const SolvedCase& tc = GetParam();
  PuzzleFixture f;
  // With the goals loaded, a false result can only come from the tiles.
  f.puzzle.LoadGoalPatterns();
  f.SetRows(tc.rows);
  EXPECT_EQ(f.puzzle.IsSolved(), tc.solved);
  EXPECT_EQ(f.puzzle.BlankCol(), tc.blankCol);
  EXPECT_EQ(f.puzzle.BlankRow(), tc.blankRow);
}

// The blank's cell is expected for unsolved boards too: swapping 16 and 9 in the spiral moves it
// from (2, 3) to (2, 4).
INSTANTIATE_TEST_SUITE_P(
    GoalsAndNearMisses, IsSolvedCase,
    ::testing::Values(SolvedCase{"RowOrder", kRowOrder, true, 4, 4}, SolvedCase{"Spiral", kSpiral, true, 2, 3},
                      SolvedCase{"Diagonal", kDiagonal, true, 4, 1}, SolvedCase{"Reversed", kReversed, true, 1, 1},
                      SolvedCase{"RowOrder14And15Swapped", Swapped(kRowOrder, 14, 15), false, 4, 4},
                      // Differs from every goal at the first cell scanned; the scan still finds the blank.
                      SolvedCase{"RowOrder1And2Swapped", Swapped(kRowOrder, 1, 2), false, 4, 4},
                      SolvedCase{"SpiralWithBlankMoved", Swapped(kSpiral, 16, 9), false, 2, 4}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace tilemoor
