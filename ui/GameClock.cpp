#include "GameClock.h"

#include <cstdio>

#include "LocalTime.h"

namespace tilemoor {

GameInstant SystemGameClock::Now() {
  const auto wall = std::chrono::system_clock::now();
  const auto steady = std::chrono::steady_clock::now();
  return {MillisecondsSinceLocalMidnight(wall) / 86'400'000.0, steady};
}

std::chrono::milliseconds ElapsedBetween(const GameInstant& start, const GameInstant& end) {
  return std::chrono::round<std::chrono::milliseconds>(end.steady - start.steady);
}

std::string FormatElapsed(std::chrono::milliseconds elapsed) {
  using namespace std::chrono;
  if (elapsed < milliseconds::zero()) elapsed = milliseconds::zero();
  const auto total = duration_cast<seconds>(elapsed).count();  // truncates the milliseconds
  char text[32];
  std::snprintf(text, sizeof text, "%lld:%02lld:%02lld", static_cast<long long>(total / 3600),
                static_cast<long long>(total / 60 % 60), static_cast<long long>(total % 60));
  return text;
}

}  // namespace tilemoor
