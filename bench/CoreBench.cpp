// The puzzle's own work: a whole shuffle ("Start") and one click's worth of core calls.
#include <benchmark/benchmark.h>

#include "BenchSupport.h"
#include "Puzzle.h"

namespace tilemoor {
namespace {

void BM_Shuffle(benchmark::State& state) {
  ClockSeededRandom random;
  random.Seed(42);
  Puzzle puzzle(random, [] {});
  puzzle.LoadGoalPatterns();
  for (auto _ : state) {
    puzzle.ResetBoard();
    puzzle.IsSolved();
    puzzle.Shuffle();
    benchmark::DoNotOptimize(puzzle.Board);
  }
}
BENCHMARK(BM_Shuffle);

// IsSolved + CanSlide + SlideTiles, as a click on a movable cell runs them.
void BM_Click(benchmark::State& state) {
  bench::ShuffledPuzzle shuffled;
  Puzzle& puzzle = shuffled.puzzle;
  int flip = 0;
  for (auto _ : state) {
    const bool solved = puzzle.IsSolved();
    // Alternate between the far ends of the blank's row so every click slides tiles.
    const int col = (flip ^= 1) ? 1 : 4;
    const int target = col == puzzle.BlankCol() ? 5 - col : col;
    if (!solved && puzzle.CanSlide(target, puzzle.BlankRow()))
      puzzle.SlideTiles(target, puzzle.BlankRow(), puzzle.BlankCol(), puzzle.BlankRow());
    benchmark::DoNotOptimize(puzzle.Board);
  }
}
BENCHMARK(BM_Click);

}  // namespace
}  // namespace tilemoor
