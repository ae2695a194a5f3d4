// The game's length: taken from the steady clock at the game's two moments, rounded to whole
// milliseconds, and shown as a duration.
#include <gtest/gtest.h>

#include <chrono>

#include "GameClock.h"

namespace tilemoor {
namespace {

using namespace std::chrono_literals;
using std::chrono::milliseconds;
using std::chrono::nanoseconds;

GameInstant At(nanoseconds reading) { return GameInstant(reading); }

// From the clock's two readings to the text after "Time: ".
TEST(GameClock, ShowsTheDifference) {
  struct Case {
    const char* name;
    nanoseconds end;
    const char* shown;
  };
  const Case cases[] = {
      {"no time at all", 0ns, "0:00:00"},
      {"59.999 s", 59'999ms, "0:00:59"},
      {"2 min 5.9 s: the tenths are dropped", 125'900ms, "0:02:05"},
      {"1 min 23 s", 83s, "0:01:23"},
      {"exactly an hour", 1h, "1:00:00"},
      {"over ten hours", 10h + 20min + 30s, "10:20:30"},
      {"more than a day", 26h + 1s, "26:00:01"},
      // Whole milliseconds first: 59.9996 s is 60000 ms, one minute; 59.9994 s is 59999 ms.
      {"59.9996 s rounds to a whole minute", 59'999'600us, "0:01:00"},
      {"59.9994 s stays under it", 59'999'400us, "0:00:59"},
  };
  const nanoseconds t0 = 1'000h;  // any reading
  for (const Case& test : cases) {
    EXPECT_EQ(FormatElapsed(ElapsedBetween(At(t0), At(t0 + test.end))), test.shown) << test.name;
  }
}

// Whole milliseconds, nearest, halves to even.
TEST(GameClock, ElapsedRoundsToMilliseconds) {
  struct Case {
    nanoseconds steady;
    milliseconds expected;
  };
  const Case cases[] = {
      {0ns, 0ms},         {499'999ns, 0ms},   {500'001ns, 1ms},       {1'500'000ns, 2ms},
      {2'500'000ns, 2ms}, {2'500'001ns, 3ms}, {125'900ms, 125'900ms},
  };
  const auto t0 = std::chrono::steady_clock::time_point(5'000s);
  for (const Case& test : cases) {
    EXPECT_EQ(ElapsedBetween(t0, t0 + test.steady), test.expected) << test.steady.count() << " ns";
  }
}

}  // namespace
}  // namespace tilemoor
