// libFuzzer target: arbitrary bytes as console input (see
// tests/support/input_properties.h); a failed property aborts with its
// description.
#include <cstdint>
#include <cstdio>
#include <cstdlib>

// The properties live with the tests, which replay the kept inputs with them.
#include "tests/support/input_properties.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string problem = ulpxtest::checkConsoleInput({reinterpret_cast<const char*>(data), size});
  if (!problem.empty()) {
    std::fprintf(stderr, "console input property failed: %s\n", problem.c_str());
    std::abort();
  }
  return 0;
}
