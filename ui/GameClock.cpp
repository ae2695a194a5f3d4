/*
 * Turns two steady-clock readings into a game's length in milliseconds, then into the h:mm:ss text
 * the celebration draws.
 */
#include "GameClock.h"

#include <cstdio>

namespace tilemoor {

GameInstant SystemGameClock::Now() { return std::chrono::steady_clock::now(); }

std::chrono::milliseconds ElapsedBetween(const GameInstant& start, const GameInstant& end) {
  // Rounding can carry into the next second: 1999.6 ms becomes 2000, which FormatElapsed shows as
  // 0:00:02.
  return std::chrono::round<std::chrono::milliseconds>(end - start);
}

std::string FormatElapsed(std::chrono::milliseconds elapsed) {
  using namespace std::chrono;
  // An end before its start shows as 0:00:00, without minus signs.
  if (elapsed < milliseconds::zero()) elapsed = milliseconds::zero();
  const auto total = duration_cast<seconds>(elapsed).count();  // truncates the milliseconds
  char text[32];
  // Hours never wrap into days: 90000 seconds give 25:00:00.
  std::snprintf(text, sizeof text, "%lld:%02lld:%02lld", static_cast<long long>(total / 3600),
                static_cast<long long>(total / 60 % 60), static_cast<long long>(total % 60));
  return text;
}

}  // namespace tilemoor
