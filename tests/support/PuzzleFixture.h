#pragma once

// Boards written the way they are shown, a random source that hands out scripted draws, and a
// puzzle built on one.

#include <array>
#include <cstdint>
#include <deque>
#include <initializer_list>

#include "Puzzle.h"

namespace tilemoor::testing {

// A board given row by row, top row first, as it is shown on screen.
using Rows = std::array<std::array<TileNumber, kBoardSide>, kBoardSide>;

inline constexpr Rows kRowOrderRows = {{{1, 2, 3, 4}, {5, 6, 7, 8}, {9, 10, 11, 12}, {13, 14, 15, 16}}};

Grid GridFromRows(const Rows& rows);
// Tiles 1..15 in row order, the blank bottom right: the opening board and the first goal.
inline Grid RowOrder() { return GridFromRows(kRowOrderRows); }

// Hands out a fixed list of draws. Once they are used up it draws from `rest` when there is
// one, and otherwise fails loudly. A draw outside 0..n-1 fails loudly too.
class ScriptedRandom final : public RandomSource {
 public:
  explicit ScriptedRandom(std::initializer_list<std::int32_t> draws = {}, RandomSource* rest = nullptr)
      : draws_(draws), rest_(rest) {}

  // Appends draws to those still waiting.
  void Script(std::initializer_list<std::int32_t> draws) { draws_.insert(draws_.end(), draws); }
  bool UsedUp() const { return draws_.empty(); }

  std::int32_t RandomBelow(std::int32_t n) override;

 private:
  std::deque<std::int32_t> draws_;
  RandomSource* rest_;
};

// A puzzle with its own scripted random source and a counter for the board input hook.
struct PuzzleFixture {
  explicit PuzzleFixture(std::initializer_list<std::int32_t> draws = {})
      : random(draws), puzzle(random, [this] { ++disableCalls; }) {}

  void SetRows(const Rows& rows) { puzzle.Board = GridFromRows(rows); }

  ScriptedRandom random;
  int disableCalls = 0;
  Puzzle puzzle;
};

}  // namespace tilemoor::testing
