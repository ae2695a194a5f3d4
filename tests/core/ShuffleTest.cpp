#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "PuzzleFixture.h"

namespace tilemoor {
namespace {

using testing::ScriptedRandom;

// Records the blank's cell after every slide, by watching the board after each draw.
class TracingRandom final : public RandomSource {
 public:
  TracingRandom(RandomSource& inner, const Puzzle*& puzzle) : inner_(inner), puzzle_(puzzle) {}
  std::int32_t RandomBelow(std::int32_t n) override {
    const auto blank = std::pair{puzzle_->BlankCol(), puzzle_->BlankRow()};
    if (blanks.empty() || blanks.back() != blank) blanks.push_back(blank);
    return inner_.RandomBelow(n);
  }
  std::vector<std::pair<int, int>> blanks;

 private:
  RandomSource& inner_;
  const Puzzle*& puzzle_;
};

// Stops the shuffle with an exception once the scripted draws run out, after recording them.
TEST(Shuffle, SkipsTheBlanksOwnRowOrColumn) {
  ScriptedRandom script{0, 0, 3, 0, 1, 2, 1, 0};
  const Puzzle* watched = nullptr;
  TracingRandom tracing(script, watched);
  Puzzle puzzle(tracing, [] {});
  watched = &puzzle;
  puzzle.ResetBoard();
  puzzle.LoadGoalPatterns();
  puzzle.IsSolved();

  EXPECT_THROW(puzzle.Shuffle(), std::logic_error);  // the ninth draw has no script
  const std::vector<std::pair<int, int>> expected = {{4, 4}, {4, 1}, {1, 1}, {1, 4}, {2, 4}, {2, 3}, {1, 3}};
  EXPECT_EQ(tracing.blanks, expected);
  EXPECT_EQ(puzzle.Board(1, 3), kBlank);
}

bool IsPermutationOf1To16(const Grid& g) {
  std::vector<TileNumber> seen;
  for (int c = 1; c <= 4; ++c)
    for (int r = 1; r <= 4; ++r) seen.push_back(g(c, r));
  std::sort(seen.begin(), seen.end());
  for (int i = 0; i < 16; ++i)
    if (seen[i] != i + 1) return false;
  return true;
}

TEST(Shuffle, LeavesAnUnsolvedPermutation) {
  for (std::uint32_t seed = 0; seed < 500; ++seed) {
    ClockSeededRandom random;
    random.Seed(seed);
    Puzzle puzzle(random, [] {});
    puzzle.ResetBoard();
    puzzle.LoadGoalPatterns();
    puzzle.IsSolved();
    puzzle.Shuffle();

    ASSERT_TRUE(IsPermutationOf1To16(puzzle.Board)) << "seed " << seed;
    const int col = puzzle.BlankCol(), row = puzzle.BlankRow();
    ASSERT_EQ(puzzle.Board(col, row), kBlank) << "seed " << seed;
    ASSERT_FALSE(puzzle.IsSolved()) << "seed " << seed;
    ASSERT_EQ(puzzle.BlankCol(), col);
    ASSERT_EQ(puzzle.BlankRow(), row);
  }
}

// Plays a list of draws once, then repeats a tail forever.
class ListThenRepeat final : public RandomSource {
 public:
  ListThenRepeat(std::vector<std::int32_t> once, std::vector<std::int32_t> tail)
      : once_(std::move(once)), tail_(std::move(tail)) {}
  std::int32_t RandomBelow(std::int32_t) override {
    const std::size_t i = count++;
    return i < once_.size() ? once_[i] : tail_[(i - once_.size()) % tail_.size()];
  }
  std::size_t count = 0;

 private:
  std::vector<std::int32_t> once_, tail_;
};

std::vector<std::int32_t> Repeated(std::vector<std::int32_t> unit, int times) {
  std::vector<std::int32_t> out;
  for (int i = 0; i < times; ++i) out.insert(out.end(), unit.begin(), unit.end());
  return out;
}

TEST(Shuffle, RunsAnotherPassWhenSolved) {
  // From (4, 4), draws 2 2 3 3 walk the blank round the bottom-right 2 x 2 block: three tiles
  // turn, and three turns give the row order back. Draws 1 2 3 3 walk it round the 2 x 3 block
  // above: five tiles turn, five turns give it back. 45 + 5 turns make one pass of 100 cycles
  // that ends on the row order, so a second pass must run. It walks the outer ring (11 tiles,
  // 50 turns), which leaves the board scrambled.
  auto firstPass = Repeated({2, 2, 3, 3}, 45);
  const auto tall = Repeated({1, 2, 3, 3}, 5);
  firstPass.insert(firstPass.end(), tall.begin(), tall.end());
  ListThenRepeat random(firstPass, {0, 0, 3, 3});

  int disables = 0;
  Puzzle puzzle(random, [&] { ++disables; });
  puzzle.ResetBoard();
  puzzle.LoadGoalPatterns();
  puzzle.IsSolved();
  puzzle.Shuffle();

  EXPECT_FALSE(puzzle.IsSolved());
  EXPECT_EQ(random.count, 400u);  // two passes of 100 cycles, two draws each
  // Row order is met after every third small turn (15), at the end of the first pass (1), and
  // after every eleventh turn of the ring (4).
  EXPECT_EQ(disables, 20);
}

}  // namespace
}  // namespace tilemoor
