#include <gtest/gtest.h>

#include "BoardLayout.h"

namespace tilemoor {
namespace {

// Text is centred in the 96-pixel square with a division that truncates toward zero, so a text
// wider than the square starts one pixel further right than rounding down would put it.
TEST(BoardLayout, CentringTruncatesTowardZero) {
  struct Case {
    int extent, offset;
  };
  const Case cases[] = {
      {70, 13}, {44, 26}, {45, 25}, {96, 0}, {97, 0}, {98, -1}, {99, -1}, {100, -2}, {0, 48},
  };
  for (const Case& c : cases) EXPECT_EQ(CentredOffset(c.extent), c.offset) << c.extent;
}

}  // namespace
}  // namespace tilemoor
