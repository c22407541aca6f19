// The field editor's digit writers: decimal digits of integers as
// characters, eight at a time in one 64-bit word without a division or a
// table load per digit (a whole mantissa in one store), and right to left
// from a table of digit pairs for any count.
#pragma once

#include <bit>
#include <cstdint>
#include <cstring>

#include "textio/check.h"

namespace textio {

// Character words: the least significant byte is the first character.
//
// Byte i of the result is the character of the (i+1)-th
// most significant of the eight decimal digits of v, leading zeros
// included.
//
// The digits are split in parallel lanes of one word: the two halves of
// four digits in 32-bit lanes, each divided by 100 in 16-bit lanes, each of
// those by 10 in bytes.  A lane's quotient comes from a multiplication by
// a scaled reciprocal, exact in the lane's range (y * 10486 >> 20 is y / 100
// for y < 10^4, y * 103 >> 10 is y / 10 for y < 100), and no lane's product
// reaches the next lane.
constexpr std::uint64_t eightDigitChars(std::uint32_t v) noexcept {
  ULPX_ASSERT(v < 100'000'000, "eight digits take a value below 10^8");
  // high | (v % 10000) << 32 from one product: v << 32 less 10000 * high
  // in the upper lane, plus high in the lower one (modulo 2^64).
  const std::uint64_t high = v / 10000;
  std::uint64_t lanes = (std::uint64_t{v} << 32) + high * (1 - (std::uint64_t{10000} << 32));
  const std::uint64_t hundreds = ((lanes * 10486) >> 20) & 0x0000007F0000007Fu;
  lanes = (lanes << 16) - hundreds * ((100u << 16) - 1);  // quotient low, remainder high
  const std::uint64_t tens = ((lanes * 103) >> 10) & 0x000F000F000F000Fu;
  lanes = (lanes << 8) - tens * ((10u << 8) - 1);
  lanes |= 0x3030303030303030u;
  return lanes;
}

// Stores the characters of a word, the least significant byte at `at`.
inline void storeChars(char* at, std::uint64_t chars) noexcept {
  if constexpr (std::endian::native == std::endian::big) chars = __builtin_bswap64(chars);
  std::memcpy(at, &chars, sizeof chars);
}

inline void storeChars(char* at, std::uint32_t chars) noexcept {
  if constexpr (std::endian::native == std::endian::big) chars = __builtin_bswap32(chars);
  std::memcpy(at, &chars, sizeof chars);
}

inline constexpr char digitPairs[] =
    "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
    "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
    "8081828384858687888990919293949596979899";

inline void writePair(unsigned pair, char* at) noexcept { std::memcpy(at, digitPairs + 2 * pair, 2); }

// Writes the `count` low decimal digits of v, with leading zeros, ending at
// end, and returns what is left of v (v / 10^count).
inline std::uint64_t writeDigitsBackward(std::uint64_t v, int count, char* end) noexcept {
  for (; count >= 8; count -= 8) {
    end -= 8;
    storeChars(end, eightDigitChars(static_cast<std::uint32_t>(v % 100'000'000)));
    v /= 100'000'000;
  }
  if (count >= 4) {
    const auto group = static_cast<unsigned>(v % 10000);
    v /= 10000;
    end -= 4;
    writePair(group / 100, end);
    writePair(group % 100, end + 2);
    count -= 4;
  }
  if (count >= 2) {
    end -= 2;
    writePair(static_cast<unsigned>(v % 100), end);
    v /= 100;
    count -= 2;
  }
  if (count == 1) {
    *--end = static_cast<char>('0' + v % 10);
    v /= 10;
  }
  return v;
}

// The number of decimal digits of v (1 for 0).
constexpr int decimalDigitCount(std::uint64_t v) noexcept {
  int digits = 1;
  for (v /= 10; v != 0; v /= 10) ++digits;
  return digits;
}

// The same for v below 10^count, the common eight digits in one store.
inline void writeAllDigits(std::uint64_t v, int count, char* end) noexcept {
  if (count == 8) {
    storeChars(end - 8, eightDigitChars(static_cast<std::uint32_t>(v)));
  } else {
    const std::uint64_t rest = writeDigitsBackward(v, count, end);
    ULPX_ASSERT(rest == 0, "v has no more than count digits");
  }
}

}  // namespace textio
