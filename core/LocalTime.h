#pragma once

#include <chrono>
#include <cstdint>

namespace tilemoor {

// The local time of day at `now`, in milliseconds since local midnight: 0 .. 86'399'999. The one
// place the game turns the system clock into a time of day, for the shuffle's seed; a game is
// timed with a steady clock, not with this.
std::uint32_t MillisecondsSinceLocalMidnight(
    std::chrono::system_clock::time_point now = std::chrono::system_clock::now());

}  // namespace tilemoor
