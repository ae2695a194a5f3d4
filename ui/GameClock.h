#pragma once

#include <chrono>
#include <string>

namespace tilemoor {

// One reading of the clock a game is timed with: a steady clock, so that midnight, daylight-saving
// changes and adjustments of the wall clock cannot disturb the shown duration.
using GameInstant = std::chrono::steady_clock::time_point;

// Where the window reads the time; tests put a scripted clock in its place.
class GameClock {
 public:
  virtual ~GameClock() = default;
  virtual GameInstant Now() = 0;
};

class SystemGameClock final : public GameClock {
 public:
  GameInstant Now() override;
};

// The game's length between two readings, in whole milliseconds (rounded, halves to even).
std::chrono::milliseconds ElapsedBetween(const GameInstant& start, const GameInstant& end);

// A duration as the celebration shows it: hours without a leading zero, then two-digit minutes
// and seconds, separated by ":"; the milliseconds are dropped, not rounded. "0:02:05".
std::string FormatElapsed(std::chrono::milliseconds elapsed);

}  // namespace tilemoor
