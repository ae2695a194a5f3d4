#pragma once

#include <chrono>
#include <cstdint>

namespace tilemoor {

// The local time of day at `now`, in milliseconds since local midnight: 0 .. 86'399'999. The one
// place the game turns the system clock into a time of day: the shuffle's seed and the times a
// game records both come from here.
std::uint32_t MillisecondsSinceLocalMidnight(
    std::chrono::system_clock::time_point now = std::chrono::system_clock::now());

}  // namespace tilemoor
