#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <ctime>
#include <string>
#include <vector>

#include "LocalTime.h"
#include "RandomSource.h"

namespace tilemoor {
namespace {

// 32-bit draws from a list, in order.
struct DrawList {
  std::uint32_t operator()() { return draws.at(next++); }
  std::vector<std::uint32_t> draws;
  std::size_t next = 0;
};

// Draws from the top partial block of 2^32 would favour the low values: they are drawn again.
// A plain remainder would take the first draw of each case.
TEST(UniformBelow, RedrawsTheTopPartialBlock) {
  struct Case {
    std::int32_t n;
    std::vector<std::uint32_t> draws;
    std::int32_t value;
    std::size_t used;
  };
  const Case cases[] = {
      {3, {UINT32_MAX, 7}, 1, 2},                   // 2^32 = 3 * 1431655765 + 1: only the top value goes
      {3, {UINT32_MAX - 1, 7}, 2, 1},               // ... the one below it stays
      {7, {UINT32_MAX - 3, UINT32_MAX, 12}, 5, 3},  // 2^32 % 7 = 4: the top four go
      {7, {UINT32_MAX - 4}, 6, 1},
      {4, {UINT32_MAX}, 3, 1},  // a power of two leaves no partial block
      {1, {UINT32_MAX}, 0, 1},
  };
  for (const Case& test : cases) {
    DrawList list{test.draws};
    EXPECT_EQ(UniformBelow(test.n, list), test.value) << "n " << test.n << ", first draw " << test.draws[0];
    EXPECT_EQ(list.next, test.used) << "n " << test.n << ", first draw " << test.draws[0];
  }
}

TEST(ClockSeededRandom, SameSeedSameDraws) {
  ClockSeededRandom a, b;
  a.Seed(7);
  b.Seed(7);
  for (int i = 0; i < 100; ++i) ASSERT_EQ(a.RandomBelow(4), b.RandomBelow(4));
}

TEST(ClockSeededRandom, DrawsStayInRange) {
  ClockSeededRandom random;
  random.Seed(12345);
  for (std::int32_t n : {1, 3, 4, 7}) {
    for (int i = 0; i < 10'000; ++i) {
      const std::int32_t v = random.RandomBelow(n);
      ASSERT_GE(v, 0) << "n " << n;
      ASSERT_LT(v, n) << "n " << n;
    }
  }
}

// Local time, not UTC, to the millisecond: in a zone five and a half hours east of UTC
// (one whose midnight falls on no whole UTC hour), a day starts at 18:30 UTC.
TEST(MillisecondsSinceLocalMidnight, CountsFromLocalMidnight) {
  using namespace std::chrono;
  const char* const zone = std::getenv("TZ");
  const std::string saved = zone ? zone : "";
  setenv("TZ", "XIST-5:30", 1);
  tzset();
  const sys_days day = 2026y / January / 15;
  struct Case {
    sys_time<milliseconds> utc;
    std::uint32_t local;
  };
  const Case cases[] = {
      {day + 18h + 30min, 0},                         // local midnight
      {day + 18h + 29min + 59s + 999ms, 86'399'999},  // the last millisecond before it
      {day + 20h + 250ms, 5'400'250},                 // 01:30:00.250
      {day + 6h + 29min + 30s + 7ms, 43'170'007},     // 11:59:30.007
  };
  for (const Case& c : cases) {
    EXPECT_EQ(MillisecondsSinceLocalMidnight(c.utc), c.local) << c.local;
  }
  EXPECT_LT(MillisecondsSinceLocalMidnight(), 86'400'000u);
  if (zone) setenv("TZ", saved.c_str(), 1);
  else unsetenv("TZ");
  tzset();
}

}  // namespace
}  // namespace tilemoor
