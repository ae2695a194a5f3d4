#include "GameClock.h"

#include <cstdio>
#include <ctime>

namespace tilemoor {

GameInstant SystemGameClock::Now() {
  using namespace std::chrono;
  const auto wall = system_clock::now();
  const auto steady = steady_clock::now();
  const std::time_t seconds = system_clock::to_time_t(wall);
  std::tm local{};
  localtime_r(&seconds, &local);
  const auto millis = duration_cast<milliseconds>(wall.time_since_epoch()).count() % 1000;
  const double msOfDay = ((local.tm_hour * 60.0 + local.tm_min) * 60.0 + local.tm_sec) * 1000.0 +
                         static_cast<double>(millis);
  return {msOfDay / 86'400'000.0, steady};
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
