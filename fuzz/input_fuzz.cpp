// libFuzzer target: arbitrary bytes as console input (see
// input_fuzz_driver.h); a failed property aborts with its description.
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "fuzz/input_fuzz_driver.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string problem = ulpxfuzz::checkConsoleInput({reinterpret_cast<const char*>(data), size});
  if (!problem.empty()) {
    std::fprintf(stderr, "console input property failed: %s\n", problem.c_str());
    std::abort();
  }
  return 0;
}
