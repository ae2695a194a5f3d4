#pragma once

#include <cstdint>
#include <random>

namespace tilemoor {

// Where the shuffle gets its draws. The game uses ClockSeededRandom; tests script the draws.
class RandomSource {
 public:
  virtual ~RandomSource() = default;

  // A value in 0..n-1, every value equally likely. n >= 1.
  virtual std::int32_t RandomBelow(std::int32_t n) = 0;
};

// A Mersenne Twister seeded from the local time of day, so every run shuffles differently.
class ClockSeededRandom final : public RandomSource {
 public:
  // Seeds from the local time of day to the millisecond.
  void SeedFromClock();
  void Seed(std::uint32_t seed) { engine_.seed(seed); }

  std::int32_t RandomBelow(std::int32_t n) override;

 private:
  std::mt19937 engine_;
};

// The milliseconds since local midnight, 0 .. 86'399'999.
std::uint32_t MillisecondsSinceLocalMidnight();

}  // namespace tilemoor
