// The game's length: taken from the steady clock at the game's two moments, rounded to whole
// milliseconds, and shown as a duration (never as a time of day).
#include <gtest/gtest.h>

#include <QTime>
#include <chrono>
#include <cmath>

#include "GameClock.h"

namespace tilemoor {
namespace {

using namespace std::chrono_literals;
using std::chrono::milliseconds;
using std::chrono::nanoseconds;

constexpr double kDayMs = 86'400'000.0;

// Readings a game may take: the time of day as the wall clock shows it, and the steady clock.
GameInstant At(double timeOfDayMs, nanoseconds steady) {
  return {timeOfDayMs / kDayMs, std::chrono::steady_clock::time_point(steady)};
}

// From the steady clock's two readings to the text after "Time: ". The time of day plays no part:
// across midnight it wraps, and the steady clock still gives the game's true length.
TEST(GameClock, ShowsTheSteadyDifference) {
  struct Case {
    const char* name;
    GameInstant start, end;
    const char* shown;
  };
  const nanoseconds t0 = 1'000h;  // any steady reading
  const double morning = 9 * 3'600'000.0;
  const Case cases[] = {
      {"no time at all", At(morning, t0), At(morning, t0), "0:00:00"},
      {"59.999 s", At(morning, t0), At(morning + 59'999, t0 + 59'999ms), "0:00:59"},
      {"2 min 5.9 s: the tenths are dropped", At(morning, t0), At(morning + 125'900, t0 + 125'900ms),
       "0:02:05"},
      {"1 min 23 s, not a time after midnight", At(morning, t0), At(morning + 83'000, t0 + 83s),
       "0:01:23"},
      {"exactly an hour", At(morning, t0), At(morning + 3'600'000, t0 + 1h), "1:00:00"},
      {"over ten hours", At(morning, t0), At(morning + 37'230'000, t0 + 10h + 20min + 30s),
       "10:20:30"},
      {"more than a day", At(morning, t0), At(morning + 1'000, t0 + 26h + 1s), "26:00:01"},
      {"from 23:59 to 00:01:30, across midnight", At(kDayMs - 60'000, t0),
       At(90'000, t0 + 150s), "0:02:30"},
      {"the wall clock put back an hour mid-game", At(morning, t0),
       At(morning - 3'600'000 + 600'000, t0 + 10min), "0:10:00"},
      // Whole milliseconds first: 59.9996 s is 60000 ms, one minute; 59.9994 s is 59999 ms.
      {"59.9996 s rounds to a whole minute", At(morning, t0),
       At(morning, t0 + 59'999'600us), "0:01:00"},
      {"59.9994 s stays under it", At(morning, t0), At(morning, t0 + 59'999'400us), "0:00:59"},
  };
  for (const Case& test : cases) {
    EXPECT_EQ(FormatElapsed(ElapsedBetween(test.start, test.end)), test.shown) << test.name;
  }
}

// Whole milliseconds, nearest, halves to even.
TEST(GameClock, ElapsedRoundsToMilliseconds) {
  struct Case {
    nanoseconds steady;
    milliseconds expected;
  };
  const Case cases[] = {
      {0ns, 0ms},          {499'999ns, 0ms},       {500'001ns, 1ms},
      {1'500'000ns, 2ms},  {2'500'000ns, 2ms},     {2'500'001ns, 3ms},
      {125'900ms, 125'900ms},
  };
  const auto t0 = std::chrono::steady_clock::time_point(5'000s);
  for (const Case& test : cases) {
    EXPECT_EQ(ElapsedBetween({0.5, t0}, {0.5, t0 + test.steady}), test.expected)
        << test.steady.count() << " ns";
  }
}

// The system clock reads the local time of day as a fraction of a day, and a steady clock that
// never runs back.
TEST(SystemGameClock, ReadsLocalTimeOfDay) {
  SystemGameClock clock;
  const int before = QTime::currentTime().msecsSinceStartOfDay();
  const GameInstant first = clock.Now();
  const GameInstant second = clock.Now();

  EXPECT_GE(first.timeOfDay, 0.0);
  EXPECT_LT(first.timeOfDay, 1.0);
  EXPECT_GE(second.steady, first.steady);
  // Within a second of the local time read just before (allowing for midnight in between).
  double apart = std::fmod(first.timeOfDay * kDayMs - before + kDayMs, kDayMs);
  if (apart > kDayMs / 2) apart -= kDayMs;
  EXPECT_LT(std::abs(apart), 1'000.0) << "time of day " << first.timeOfDay;
}

}  // namespace
}  // namespace tilemoor
