// The one place where a failed precondition check ends the process.
#include "textio/check.h"

#include <unistd.h>

#include <cstdlib>
#include <cstring>

namespace textio::detail {

namespace {
void writeText(const char* text) noexcept {
  std::size_t length = std::strlen(text);
  while (length != 0) {
    ssize_t written = ::write(2, text, length);
    if (written <= 0) return;
    text += written;
    length -= static_cast<std::size_t>(written);
  }
}
}  // namespace

// Written with write(2) alone: a check may fail on any thread, inside the
// record layer itself, where stdio or the report path is not safe to use.
void failCheck(const char* file, int line, const char* contract) noexcept {
  char lineText[16];
  int at = sizeof lineText - 1;
  lineText[at] = '\0';
  unsigned value = line > 0 ? static_cast<unsigned>(line) : 0;
  do {
    lineText[--at] = static_cast<char>('0' + value % 10);
    value /= 10;
  } while (value != 0 && at > 0);
  writeText("ulpexplore: internal check failed: ");
  writeText(file);
  writeText(":");
  writeText(lineText + at);
  writeText(": ");
  writeText(contract);
  writeText("\n");
  std::abort();
}

}  // namespace textio::detail
