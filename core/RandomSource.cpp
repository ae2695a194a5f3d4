/*
 * Feeds the engine's raw draws through UniformBelow; equal seeds repeat the same sequence.
 */
#include "RandomSource.h"

#include "LocalTime.h"

namespace tilemoor {

void ClockSeededRandom::SeedFromClock() { Seed(MillisecondsSinceLocalMidnight()); }

std::int32_t ClockSeededRandom::RandomBelow(std::int32_t n) { return UniformBelow(n, engine_); }

}  // namespace tilemoor
