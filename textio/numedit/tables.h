// Tables for digit generation, computed at compile time with exact integer
// arithmetic so that no hand-copied constant can be wrong.
#pragma once

#include "textio/internal_only.h"

#include <array>
#include <cstdint>

#include "textio/binary32.h"
#include "textio/wide_uint.h"

namespace textio::numedit {

// ---------------------------------------------------------------------------
// 64-bit approximations of powers of ten for the fast path.
//
// 10^k lies in [mantissa, mantissa + 1) * 2^binaryExponent, with mantissa in
// [2^63, 2^64).  `exact` says the interval is the single point mantissa:
// then a product computed with it is exact, and exact ties and exact
// integers are recognised on the fast path.
struct Pow10Approx {
  std::uint64_t mantissa;
  std::int16_t binaryExponent;
  bool exact;
};

inline constexpr int pow10MinExponent = -40;
inline constexpr int pow10MaxExponent = 64;

namespace tables {

using Wide4 = WideUint<4>;  // 5^64 < 2^149 and 2^180 / 5^50 both fit

constexpr Pow10Approx positivePower(int k) {
  Wide4 five = Wide4::powerOf(5, k);
  const int length = five.bitLength();
  if (length <= 64) {
    return {five.lowLimb() << (64 - length), static_cast<std::int16_t>(k - (64 - length)), true};
  }
  const int dropped = length - 64;
  return {five.bitsFrom(dropped), static_cast<std::int16_t>(k + dropped), five.lowBitsZero(dropped)};
}

// 10^-j = 2^-j / 5^j: the mantissa is floor(2^x / 5^j) with x chosen so that
// it has exactly 64 bits; found bit by bit to stay in multiplications.
constexpr Pow10Approx negativePower(int j) {
  const Wide4 five = Wide4::powerOf(5, j);
  const int x = 63 + five.bitLength();
  const Wide4 target = Wide4::powerOfTwo(x);
  std::uint64_t mantissa = 0;
  for (int bitIndex = 63; bitIndex >= 0; --bitIndex) {
    const std::uint64_t candidate = mantissa | (std::uint64_t{1} << bitIndex);
    Wide4 product = five;
    product.multiply(candidate);
    if (compare(product, target) <= 0) mantissa = candidate;
  }
  return {mantissa, static_cast<std::int16_t>(-j - x), false};
}

constexpr auto makePow10Table() {
  std::array<Pow10Approx, pow10MaxExponent - pow10MinExponent + 1> table{};
  for (int k = pow10MinExponent; k <= pow10MaxExponent; ++k)
    table[k - pow10MinExponent] = k >= 0 ? positivePower(k) : negativePower(-k);
  return table;
}

}  // namespace tables

inline constexpr auto pow10Table = tables::makePow10Table();

// ---------------------------------------------------------------------------
// Decimal exponent of a single from its binary exponent.
//
// For N = M * 2^(E-23) with M in [2^23, 2^24), the decimal exponent u with
// 10^(u-1) <= N < 10^u is lowU when M < threshold and lowU + 1 otherwise.
// lowU is the decimal exponent of 2^E; threshold is the least M for which
// N reaches 10^lowU (2^24 when the binade never reaches it).
struct DecimalExponentEntry {
  std::int16_t lowU;
  std::uint32_t threshold;
};

inline constexpr int minBinaryExponent = binary32::minLastBitExponent;  // of the least subnormal
inline constexpr int maxBinaryExponent = binary32::exponentBias;

namespace tables {

using Wide6 = WideUint<6>;  // 10^46 * 2^149 < 2^303

// Returns a * 10^p10 * 2^p2 for non-negative p10 and p2.
constexpr Wide6 scaled(std::uint64_t a, int p10, int p2) {
  Wide6 v = Wide6::of(a);
  v.multiplyByPowerOfTen(p10);
  v.shiftLeft(p2);
  return v;
}

constexpr int sign(int v) { return v < 0 ? -1 : v > 0 ? 1 : 0; }

// The sign of a * 2^E - 10^j, computed exactly.
constexpr int compareWithPowerOfTen(std::uint64_t a, int binaryExponent, int j) {
  const Wide6 left = scaled(a, j < 0 ? -j : 0, binaryExponent > 0 ? binaryExponent : 0);
  const Wide6 right = scaled(1, j > 0 ? j : 0, binaryExponent < 0 ? -binaryExponent : 0);
  return sign(compare(left, right));
}

// Returns v / (10^p10 * 2^p2) rounded up, for non-negative p10 and p2.
// Dividing by the factors one after another gives the same floor, and the
// quotient is exact only when every step leaves no remainder.
constexpr Wide6 quotientRoundedUp(Wide6 v, int p10, int p2) {
  bool exact = v.lowBitsZero(p2);
  v.shiftRight(p2);
  for (; p10 > 0; p10 -= 19) {
    std::uint64_t divisor = tenToThe19;
    if (p10 < 19) {
      divisor = 1;
      for (int i = 0; i < p10; ++i) divisor *= 10;
    }
    exact = v.divide(divisor) == 0 && exact;
  }
  if (!exact) v.multiplyAdd(1, 1);
  return v;
}

// The least M with M * 2^(E-23) >= 10^u, that is 10^u / 2^(E-23) rounded
// up, or 2^24 when no M of the binade reaches 10^u.  One exact division,
// where a search over the bits of M would cost 24 comparisons, keeps the
// whole table within every compiler's budget for constant evaluation.
constexpr std::uint32_t thresholdOf(int binaryExponent, int u) {
  const int s = binaryExponent - 23;
  const Wide6 least = quotientRoundedUp(scaled(1, u > 0 ? u : 0, s < 0 ? -s : 0), u < 0 ? -u : 0, s > 0 ? s : 0);
  constexpr std::uint32_t binadeEnd = std::uint32_t{1} << 24;
  return compare(least, Wide6::of(binadeEnd)) < 0 ? static_cast<std::uint32_t>(least.lowLimb()) : binadeEnd;
}

constexpr DecimalExponentEntry decimalExponentOf(int binaryExponent) {
  // An estimate of floor(E log10 2) + 1, corrected with exact comparisons.
  int u = ((binaryExponent * 78913) >> 18) + 1;
  while (compareWithPowerOfTen(1, binaryExponent, u - 1) < 0) --u;
  while (compareWithPowerOfTen(1, binaryExponent, u) >= 0) ++u;
  return {static_cast<std::int16_t>(u), thresholdOf(binaryExponent, u)};
}

constexpr auto makeDecimalExponentTable() {
  std::array<DecimalExponentEntry, maxBinaryExponent - minBinaryExponent + 1> table{};
  for (int e = minBinaryExponent; e <= maxBinaryExponent; ++e)
    table[e - minBinaryExponent] = decimalExponentOf(e);
  return table;
}

}  // namespace tables

inline constexpr auto decimalExponentTable = tables::makeDecimalExponentTable();

// Powers of ten that fit in 64 bits.
inline constexpr auto pow10Integers = [] {
  std::array<std::uint64_t, 20> table{};
  std::uint64_t p = 1;
  for (auto& entry : table) {
    entry = p;
    p *= 10;
  }
  return table;
}();

}  // namespace textio::numedit
