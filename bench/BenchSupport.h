#pragma once

// What the benchmarks set up alike: a board as "Start" leaves it.

#include "Puzzle.h"

namespace tilemoor::bench {

// The goals loaded and the row order shuffled from a fixed seed, the blank located.
struct ShuffledPuzzle {
  ShuffledPuzzle() {
    random.Seed(42);
    puzzle.LoadGoalPatterns();
    puzzle.ResetBoard();
    puzzle.IsSolved();
    puzzle.Shuffle();
  }

  ClockSeededRandom random;
  Puzzle puzzle{random, [] {}};
};

}  // namespace tilemoor::bench
