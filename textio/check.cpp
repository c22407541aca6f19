// The one place where a failed precondition check ends the process.
#include "textio/check.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "textio/digits.h"
#include "textio/platform/platform.h"

namespace textio {

namespace {
void writeText(const char* text) noexcept {
  platform::writeStream(platform::standardStream(platform::StandardStream::error), text, std::strlen(text));
}
}  // namespace

// Written by the platform's plain write alone: a check may fail on any
// thread, inside the record layer itself, where stdio or the report path is
// not safe to use.
void failCheck(const char* file, int line, const char* contract) noexcept {
  const auto number = static_cast<std::uint64_t>(line > 0 ? line : 0);
  const int count = decimalDigitCount(number);
  char lineText[24];
  writeAllDigits(number, count, lineText + count);
  lineText[count] = '\0';
  writeText("ulpexplore: internal check failed: ");
  writeText(file);
  writeText(":");
  writeText(lineText);
  writeText(": ");
  writeText(contract);
  writeText("\n");
  std::abort();
}

}  // namespace textio
