// What is still to be heard by one of the PulseAudio server's accounts of the stream (16-bit
// mono at 8000 Hz: 16 bytes a millisecond), also when the account is garbage.

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <limits>

#include "PulseDevice.h"

namespace tilemoor {
namespace {

using namespace std::chrono_literals;

TEST(PulseAccount, UnheardIsBounded) {
  constexpr std::int64_t kMost = std::numeric_limits<std::int64_t>::max();
  constexpr std::int64_t kLeast = std::numeric_limits<std::int64_t>::min();
  struct Row {
    const char* what;
    std::int64_t writeIndex;
    std::int64_t readIndex;
    pa_usec_t sinkUsec;
    pa_usec_t age;
    std::chrono::nanoseconds unheard;
  };
  for (const Row& row : {
           Row{"100 ms unread, 50 ms in the sink, 20 ms old", 1600, 0, 50'000, 20'000, 130ms},
           Row{"read 50 ms past the end, 100 ms in the sink", 0, 800, 100'000, 20'000, 30ms},
           Row{"all heard long ago", 1600, 0, 50'000, 10'000'000, 0ms},
           Row{"indices a whole range apart", kMost, kLeast, 0, 0, 1min},
           Row{"indices a whole range apart, backwards", kLeast, kMost, 50'000, 0, 0ms},
           Row{"an unread count that overflows when timed", kMost, 0, 0, 0, 1min},
           Row{"a sink latency above 2^63", 0, 0, (pa_usec_t{1} << 63) + 5, 0, 1min},
           Row{"an age above 2^63", 1600, 0, 0, (pa_usec_t{1} << 63) + 5, 0ms},
       }) {
    SCOPED_TRACE(row.what);
    pa_timing_info timing{};
    timing.write_index = row.writeIndex;
    timing.read_index = row.readIndex;
    timing.sink_usec = row.sinkUsec;
    EXPECT_EQ(UnheardByAccount(timing, row.age), row.unheard);
  }
}

}  // namespace
}  // namespace tilemoor
