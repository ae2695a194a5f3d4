/*
 * Compares the board with the goal grids and changes it by sliding lines of tiles. IsSolved also
 * records where the blank is, and SlideTiles ends by calling it, so the next slide can start from
 * the recorded cell. ResetBoard leaves that record stale, so IsSolved has to run between it and
 * Shuffle.
 */
#include "Puzzle.h"

#include <string_view>
#include <utility>

namespace tilemoor {
namespace {

// Each goal listed row by row, top row first, two decimal digits a cell.
constexpr std::array<std::string_view, GoalCount> kGoalTexts = {
    "01020304050607080910111213141516",  // row order
    "01020304121314051116150610090807",  // clockwise spiral
    "07111416040812150205091301030610",  // diagonals from the bottom-left corner
    "16151413121110090807060504030201",  // reversed row order
};

TileNumber TwoDigitsAt(std::string_view text, std::size_t pos) {
  return (text[pos] - '0') * 10 + (text[pos + 1] - '0');
}

constexpr int kCyclesPerPass = 100;

}  // namespace

Puzzle::Puzzle(RandomSource& random, BoardInputHook disableBoardInput)
    : random_(random), disableBoardInput_(std::move(disableBoardInput)) {}

void Puzzle::ResetBoard() {
  for (TileNumber v = 1; v <= kBlank; ++v) {
    const int k = v - 1;
    Board(k % kBoardSide + 1, k / kBoardSide + 1) = v;
  }
}

void Puzzle::LoadGoalPatterns() {
  for (int r = 1; r <= kBoardSide; ++r) {
    for (int c = 1; c <= kBoardSide; ++c) {
      // Two digits a cell, row by row: c = 2, r = 3 gives (2 * 4 + 1) * 2 = 18, where the row
      // order text has "10".
      const auto pos = static_cast<std::size_t>(((r - 1) * kBoardSide + (c - 1)) * 2);
      for (int g = 0; g < GoalCount; ++g) goals_[g](c, r) = TwoDigitsAt(kGoalTexts[g], pos);
    }
  }
}

bool Puzzle::IsSolved() {
  std::array<bool, GoalCount> matches{true, true, true, true};
  for (int r = 1; r <= kBoardSide; ++r) {
    for (int c = 1; c <= kBoardSide; ++c) {
      const TileNumber v = Board(c, r);
      for (int g = 0; g < GoalCount; ++g) {
        if (goals_[g](c, r) != v) matches[g] = false;
      }
      // On a board without a blank both fields keep their earlier values.
      if (v == kBlank) {
        blankCol_ = c;
        blankRow_ = r;
      }
    }
  }
  return matches[GoalRowOrder] || matches[GoalSpiral] || matches[GoalDiagonal] || matches[GoalReversed];
}

bool Puzzle::CanSlide(std::int32_t col, std::int32_t row) const {
  return (col == blankCol_ || row == blankRow_) && !(col == blankCol_ && row == blankRow_);
}

void Puzzle::SlideTiles(std::int32_t col, std::int32_t row, std::int32_t blankCol, std::int32_t blankRow) {
  if (!IsOnBoard(col, row) || !IsOnBoard(blankCol, blankRow)) return;

  const TileNumber saved = Board(blankCol, blankRow);
  if (blankCol == col) {
    // Vertical, within the target's column; the shifting starts at the blank's end.
    if (blankRow > row) {
      // Copying starts at the blank so that no tile is overwritten before it is read: with the
      // blank in row 4 and the target in row 2, row 3 goes to 4, then row 2 to 3.
      for (int y = blankRow; y >= row + 1; --y) Board(col, y) = Board(col, y - 1);
    } else if (blankRow < row) {
      for (int y = blankRow; y <= row - 1; ++y) Board(col, y) = Board(col, y + 1);
    }
  } else {
    // Horizontal, along the target's row (which is the blank's row for every legal move).
    if (blankCol > col) {
      for (int x = blankCol; x >= col + 1; --x) Board(x, row) = Board(x - 1, row);
    } else {
      for (int x = blankCol; x <= col - 1; ++x) Board(x, row) = Board(x + 1, row);
    }
  }
  Board(col, row) = saved;

  // IsSolved comes first in the condition so that the blank is relocated even without a hook.
  // Shuffle's slides pass here too, so a goal met midway also calls the hook.
  if (IsSolved() && disableBoardInput_) disableBoardInput_();
}

std::int32_t Puzzle::DrawOtherThan(std::int32_t current) {
  std::int32_t drawn = 0;
  // With current = 2 this leaves 1, 3 and 4, equally likely.
  do {
    drawn = random_.RandomBelow(kBoardSide) + 1;
  } while (drawn == current);
  return drawn;
}

void Puzzle::Shuffle() {
  do {
    for (int cycle = 0; cycle < kCyclesPerPass; ++cycle) {
      const std::int32_t r = DrawOtherThan(blankRow_);
      SlideTiles(blankCol_, r, blankCol_, blankRow_);
      // The vertical slide has already updated blankRow_, so this one runs along the blank's new
      // row.
      const std::int32_t c = DrawOtherThan(blankCol_);
      SlideTiles(c, blankRow_, blankCol_, blankRow_);
    }
  } while (IsSolved());
}

}  // namespace tilemoor
