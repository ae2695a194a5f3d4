/*
 * Joins the local clock's hours, minutes and seconds to the instant's own milliseconds.
 */
#include "LocalTime.h"

#include <ctime>

namespace tilemoor {

std::uint32_t MillisecondsSinceLocalMidnight(std::chrono::system_clock::time_point now) {
  using namespace std::chrono;
  const std::time_t seconds = system_clock::to_time_t(now);
  std::tm local{};
  localtime_r(&seconds, &local);
  const auto millis = duration_cast<milliseconds>(now.time_since_epoch()).count() % 1000;
  // At 13:45:30.250 this is 49'530 * 1000 + 250 = 49'530'250.
  return static_cast<std::uint32_t>(((local.tm_hour * 60 + local.tm_min) * 60 + local.tm_sec) * 1000 + millis);
}

}  // namespace tilemoor
