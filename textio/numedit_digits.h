// Decimal digits of small integers as characters, eight at a time in one
// 64-bit word, without a division or a table load per digit: the field
// editor writes a whole mantissa with one store.
#pragma once

#include <bit>
#include <cstdint>
#include <cstring>

namespace textio::detail {

// Character words: the least significant byte is the first character.
//
// Byte i of the result is the character of the (i+1)-th
// most significant of the eight decimal digits of v, leading zeros
// included.  v must be below 10^8.
//
// The digits are split in parallel lanes of one word: the two halves of
// four digits in 32-bit lanes, each divided by 100 in 16-bit lanes, each of
// those by 10 in bytes.  A lane's quotient comes from a multiplication by
// a scaled reciprocal, exact in the lane's range (y * 10486 >> 20 is y / 100
// for y < 10^4, y * 103 >> 10 is y / 10 for y < 100), and no lane's product
// reaches the next lane.
constexpr std::uint64_t eightDigitChars(std::uint32_t v) noexcept {
  const std::uint64_t high = v / 10000, low = v % 10000;
  std::uint64_t lanes = high | (low << 32);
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

}  // namespace textio::detail
