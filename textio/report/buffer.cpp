// The fixed buffer a report is assembled in: hexadecimal numbers, padded
// fields and catalogue templates appended without touching the heap.
#include "textio/check.h"
#include "textio/report.h"

namespace textio {

void ReportBuffer::appendHex(std::uintptr_t value, int minDigits) noexcept {
  char digits[2 * sizeof value];
  // A larger minDigits would drive start below zero and write in front of the array.
  ULPX_ASSERT(minDigits <= static_cast<int>(sizeof digits), "no more digits than the value can have");
  std::size_t start = sizeof digits;
  int produced = 0;
  // Digits come out lowest first, so they fill the array from its end: 0x1F with minDigits 4
  // stores F, 1, 0, 0 and reads 001F. Zero still gives one digit, as the test follows the body.
  do {
    digits[--start] = "0123456789ABCDEF"[value & 0xF];
    value >>= 4;
    ++produced;
  } while (value != 0 || produced < minDigits);
  append({digits + start, sizeof digits - start});
}

void ReportBuffer::appendLeft(std::string_view text, std::size_t width) noexcept {
  std::string_view cut = text.substr(0, width);
  append(cut);
  for (std::size_t i = cut.size(); i < width; ++i) append(" ");
}

void ReportBuffer::appendRight(std::string_view text, std::size_t width) noexcept {
  std::string_view cut = text.substr(0, width);
  // With width 5, "abc" gets two blanks first; a text of five or more gets none.
  for (std::size_t i = cut.size(); i < width; ++i) append(" ");
  append(cut);
}

void ReportBuffer::appendTemplate(const char* format, long long number,
                                  std::string_view text) noexcept {
  // Start of the literal text not yet appended; it goes out at the next % or after the loop.
  const char* run = format;
  for (const char* p = format; *p != '\0'; ++p) {
    if (*p != '%') continue;
    append({run, static_cast<std::size_t>(p - run)});
    char conversion = p[1];
    if (conversion == 'd' || conversion == 'i') {
      appendDecimal(number);
    } else if (conversion == 's') {
      append(text);
    } else if (conversion == '%') {
      append("%");
    } else {
      append({p, conversion == '\0' ? 1u : 2u});
    }
    // After a trailing %, stepping on would carry p past the terminator.
    if (conversion == '\0') return;
    ++p;
    run = p + 1;
  }
  append(run);
}

}  // namespace textio
