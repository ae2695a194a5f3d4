#include <gtest/gtest.h>

#include <array>

#include "RandomSource.h"

namespace tilemoor {
namespace {

TEST(ClockSeededRandom, DrawsCoverTheRangeEvenlyAndStayInIt) {
  ClockSeededRandom random;
  random.Seed(12345);
  for (std::int32_t n : {1, 3, 4, 7}) {
    std::array<int, 8> counts{};
    constexpr int kDraws = 80'000;
    for (int i = 0; i < kDraws; ++i) {
      const std::int32_t v = random.RandomBelow(n);
      ASSERT_GE(v, 0);
      ASSERT_LT(v, n);
      ++counts[v];
    }
    // Each bucket within 5 % of its share; a biased or stuck generator falls far outside.
    for (int v = 0; v < n; ++v) EXPECT_NEAR(counts[v], kDraws / n, kDraws / n * 0.05) << "n=" << n << " v=" << v;
  }
}

TEST(ClockSeededRandom, SameSeedSameSequenceAndTheClockSeedIsATimeOfDay) {
  ClockSeededRandom a, b;
  a.Seed(7);
  b.Seed(7);
  for (int i = 0; i < 100; ++i) ASSERT_EQ(a.RandomBelow(4), b.RandomBelow(4));
  EXPECT_LT(MillisecondsSinceLocalMidnight(), 86'400'000u);
}

}  // namespace
}  // namespace tilemoor
