#pragma once

#include <chrono>
#include <string>

namespace tilemoor {

// One reading of the clocks a game is timed with: the local time of day, which the game records,
// and a steady clock, which the shown duration comes from (midnight, daylight-saving changes and
// clock adjustments cannot disturb it).
struct GameInstant {
  double timeOfDay = 0.0;  // local time of day as a fraction of a day, 0 <= t < 1
  std::chrono::steady_clock::time_point steady{};
};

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
