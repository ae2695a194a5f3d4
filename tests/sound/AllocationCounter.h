#pragma once

#include <cstddef>

namespace tilemoor::testing {

// Counts the calls to operator new, on any thread of the test program, while it exists.
// (The test program that links this replaces the global operator new and delete.)
class AllocationCounter {
 public:
  AllocationCounter();
  ~AllocationCounter();
  AllocationCounter(const AllocationCounter&) = delete;
  AllocationCounter& operator=(const AllocationCounter&) = delete;

  std::size_t Count() const;
};

}  // namespace tilemoor::testing
