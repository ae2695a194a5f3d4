#pragma once

#include <deque>
#include <initializer_list>
#include <stdexcept>

#include "Puzzle.h"

namespace tilemoor::testing {

// Hands out a fixed list of draws, then fails loudly if the code asks for more.
class ScriptedRandom final : public RandomSource {
 public:
  ScriptedRandom() = default;
  ScriptedRandom(std::initializer_list<std::int32_t> draws) : draws_(draws) {}

  std::int32_t RandomBelow(std::int32_t n) override {
    if (draws_.empty()) throw std::logic_error("scripted draws used up");
    const std::int32_t v = draws_.front();
    draws_.pop_front();
    if (v < 0 || v >= n) throw std::logic_error("scripted draw out of range");
    return v;
  }

 private:
  std::deque<std::int32_t> draws_;
};

// A puzzle with its own random source and a counter for the board input hook.
struct PuzzleFixture {
  explicit PuzzleFixture(std::initializer_list<std::int32_t> draws = {})
      : random(draws), puzzle(random, [this] { ++disableCalls; }) {}

  // Lays out a board given row by row, top row first, as it is shown on screen.
  void SetRows(const std::array<std::array<TileNumber, 4>, 4>& rows) {
    for (int r = 1; r <= 4; ++r)
      for (int c = 1; c <= 4; ++c) puzzle.Board(c, r) = rows[r - 1][c - 1];
  }

  ScriptedRandom random;
  int disableCalls = 0;
  Puzzle puzzle;
};

}  // namespace tilemoor::testing
