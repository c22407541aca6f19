// An exact model of single operations for the tests: operands are decoded
// into integer significands and binary exponents, the operation is carried
// out exactly in integers, and the result is rounded once to 24 bits with
// ties to even and an unbounded exponent; a result below 2^-126 after that
// rounding becomes a zero with the true result's sign.  No floating-point
// arithmetic is involved.
#pragma once

#include <bit>
#include <cstdint>
#include <utility>

#include "textio/binary32.h"
#include "textio/wide_uint.h"

namespace exact {

using u128 = textio::Uint128;

inline constexpr std::uint32_t quietNaN = textio::binary32::positiveQuietNaN;

struct Decoded {
  bool negative;
  bool zero, infinite, nan;
  std::uint64_t significand;  // value = significand * 2^exponent
  int exponent;
};

inline Decoded decode(std::uint32_t bits) {
  Decoded d{};
  d.negative = textio::binary32::signOf(bits);
  const std::uint32_t field = textio::binary32::exponentFieldOf(bits);
  const std::uint32_t mantissa = textio::binary32::fractionOf(bits);
  if (field == textio::binary32::maxExponentField) {
    d.nan = mantissa != 0;
    d.infinite = mantissa == 0;
  } else if (field == 0) {
    d.zero = mantissa == 0;
    d.significand = mantissa;
    d.exponent = textio::binary32::minLastBitExponent;
  } else {
    d.significand = mantissa | textio::binary32::hiddenBit;
    d.exponent = static_cast<int>(field) - textio::binary32::significandExponentOffset;
  }
  return d;
}

inline std::uint32_t signedZero(bool negative) { return negative ? textio::binary32::signMask : 0u; }
inline std::uint32_t signedInfinity(bool negative) { return signedZero(negative) | textio::binary32::infinityBits; }

inline int bitLength(u128 v) {
  int n = 0;
  while (v != 0) {
    v >>= 1;
    ++n;
  }
  return n;
}

// Rounds the non-zero value significand * 2^exponent.
inline std::uint32_t roundExact(bool negative, u128 significand, int exponent) {
  int length = bitLength(significand);
  if (length > 24) {
    const int shift = length - 24;
    u128 kept = significand >> shift;
    const u128 rest = significand & ((u128(1) << shift) - 1);
    const u128 half = u128(1) << (shift - 1);
    if (rest > half || (rest == half && (kept & 1) != 0)) ++kept;
    significand = kept;
    exponent += shift;
    if (significand >> 24) {
      significand >>= 1;
      ++exponent;
    }
  } else {
    significand <<= 24 - length;
    exponent -= 24 - length;
  }
  const int leading = exponent + 23;  // the value is 1.xxx * 2^leading
  if (leading < -126) return signedZero(negative);
  if (leading > textio::binary32::exponentBias) return signedInfinity(negative);
  return signedZero(negative) | textio::binary32::exponentFieldBits(leading + textio::binary32::exponentBias) |
         textio::binary32::fractionOf(static_cast<std::uint32_t>(significand));
}

inline std::uint32_t add(std::uint32_t aBits, std::uint32_t bBits) {
  Decoded a = decode(aBits), b = decode(bBits);
  if (a.nan || b.nan) return quietNaN;
  if (a.infinite || b.infinite) {
    if (a.infinite && b.infinite && a.negative != b.negative) return quietNaN;
    return signedInfinity(a.infinite ? a.negative : b.negative);
  }
  if (a.zero && b.zero) return signedZero(a.negative && b.negative);
  if (a.zero) return roundExact(b.negative, b.significand, b.exponent);
  if (b.zero) return roundExact(a.negative, a.significand, a.exponent);
  if (a.exponent < b.exponent) std::swap(a, b);
  const int shift = a.exponent - b.exponent;
  u128 big, small;
  int exponent;
  if (shift <= 80) {
    big = u128(a.significand) << shift;
    small = b.significand;
    exponent = b.exponent;
  } else {
    // b is below 2^-56 of a's leading unit: only the side it moves a to
    // matters, and a stand-in one unit 2^40 below a's last bit moves it the
    // same way without reaching a rounding boundary.
    big = u128(a.significand) << 40;
    small = 1;
    exponent = a.exponent - 40;
  }
  if (a.negative == b.negative) return roundExact(a.negative, big + small, exponent);
  if (big == small) return 0u;  // exact cancellation gives +0 when rounding to nearest
  return big > small ? roundExact(a.negative, big - small, exponent)
                     : roundExact(b.negative, small - big, exponent);
}

inline std::uint32_t subtract(std::uint32_t aBits, std::uint32_t bBits) {
  Decoded b = decode(bBits);
  return add(aBits, b.nan ? bBits : (bBits ^ textio::binary32::signMask));
}

inline std::uint32_t multiply(std::uint32_t aBits, std::uint32_t bBits) {
  const Decoded a = decode(aBits), b = decode(bBits);
  const bool negative = a.negative != b.negative;
  if (a.nan || b.nan) return quietNaN;
  if ((a.infinite && b.zero) || (a.zero && b.infinite)) return quietNaN;
  if (a.infinite || b.infinite) return signedInfinity(negative);
  if (a.zero || b.zero) return signedZero(negative);
  return roundExact(negative, u128(a.significand) * b.significand, a.exponent + b.exponent);
}

inline std::uint32_t divide(std::uint32_t aBits, std::uint32_t bBits) {
  const Decoded a = decode(aBits), b = decode(bBits);
  const bool negative = a.negative != b.negative;
  if (a.nan || b.nan) return quietNaN;
  if ((a.infinite && b.infinite) || (a.zero && b.zero)) return quietNaN;
  if (a.infinite || b.zero) return signedInfinity(negative);
  if (a.zero || b.infinite) return signedZero(negative);
  // 62 extra bits give a quotient of at least 38 bits; the remainder only
  // tells whether anything lies below them.
  const u128 numerator = u128(a.significand) << 62;
  const u128 quotient = numerator / b.significand;
  const bool inexact = numerator % b.significand != 0;
  return roundExact(negative, (quotient << 1) | (inexact ? 1 : 0), a.exponent - b.exponent - 63);
}

inline bool isNaN(std::uint32_t bits) { return textio::binary32::magnitudeOf(bits) > textio::binary32::infinityBits; }

}  // namespace exact
