// Append-only text in a buffer of fixed size, for what must be written
// without the heap: a report assembled on any thread at any moment, a
// status line.  Whatever does not fit is dropped.
#pragma once

#include <cstddef>
#include <cstring>
#include <string_view>

#include "textio/digits.h"

namespace textio {

template <std::size_t Capacity>
class BoundedText {
 public:
  void append(std::string_view text) noexcept {
    const std::size_t room = Capacity - length_;
    const std::size_t kept = text.size() < room ? text.size() : room;
    std::memcpy(data_ + length_, text.data(), kept);
    length_ += kept;
  }

  // The value in decimal, with a minus sign when negative.
  void appendDecimal(long long value) noexcept {
    // The magnitude in unsigned arithmetic, so that the most negative value
    // works too.
    const unsigned long long magnitude =
        value < 0 ? 0ull - static_cast<unsigned long long>(value) : static_cast<unsigned long long>(value);
    const int count = decimalDigitCount(magnitude);
    char digits[21];
    char* const end = digits + sizeof digits;
    writeAllDigits(magnitude, count, end);
    char* start = end - count;
    if (value < 0) *--start = '-';
    append({start, static_cast<std::size_t>(end - start)});
  }

  std::string_view view() const noexcept { return {data_, length_}; }

 private:
  char data_[Capacity];
  std::size_t length_ = 0;
};

}  // namespace textio
