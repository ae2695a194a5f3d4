#pragma once

#include <cassert>
#include <cstdint>
#include <random>

namespace tilemoor {

// Where the shuffle gets its draws. The game uses ClockSeededRandom; tests script the draws.
class RandomSource {
 public:
  virtual ~RandomSource() = default;

  // Seeds from the local time of day, so every run shuffles differently. The window does this
  // once, when it is created; a source that needs no seed (a scripted one) ignores it.
  virtual void SeedFromClock() {}
  // A value in 0..n-1, every value equally likely. n >= 1.
  virtual std::int32_t RandomBelow(std::int32_t n) = 0;
};

// A Mersenne Twister seeded from the local time of day, so every run shuffles differently.
class ClockSeededRandom final : public RandomSource {
 public:
  // Seeds from the local time of day to the millisecond.
  void SeedFromClock() override;
  void Seed(std::uint32_t seed) { engine_.seed(seed); }

  std::int32_t RandomBelow(std::int32_t n) override;

 private:
  std::mt19937 engine_;
};

// A value in 0..n-1 (n >= 1) from uniform 32-bit draws, every value equally likely. Draws from
// the top partial block of 2^32 would favour the low values, so they are drawn again; at most
// half the range is ever rejected, so this ends quickly.
template <class Draw>
std::int32_t UniformBelow(std::int32_t n, Draw&& draw) {
  assert(n >= 1);
  const auto range = static_cast<std::uint32_t>(n);
  const std::uint32_t limit = UINT32_MAX - (UINT32_MAX % range + 1) % range;
  std::uint32_t value = 0;
  do {
    value = static_cast<std::uint32_t>(draw());
  } while (value > limit);
  return static_cast<std::int32_t>(value % range);
}

}  // namespace tilemoor
