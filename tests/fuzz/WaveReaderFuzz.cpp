// libFuzzer entry: any bytes at all go through the RIFF WAVE reader, and any fault the check
// finds stops the run with the input saved as a crash case.

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <span>

#include "WaveImageCheck.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (const char* fault = tilemoor::fuzz::FaultInReading(std::span<const std::uint8_t>(data, size))) {
    std::fprintf(stderr, "ReadWave: %s\n", fault);
    std::abort();
  }
  return 0;
}
