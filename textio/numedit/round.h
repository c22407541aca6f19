// The field editor's rounding core: a single taken apart into m * 2^e, its
// decimal exponent, and N rounded to a number of significant digits.
// roundToInteger is the one place that picks the quick 64-bit attempt or
// the exact path; it is inline here, for the field writers' hot paths.
// Internal to numedit.
#pragma once

#include "textio/internal_only.h"

#include <algorithm>
#include <bit>
#include <cstdint>

#include "textio/binary32.h"
#include "textio/check.h"
#include "textio/numedit/exact_digits.h"
#include "textio/numedit/tables.h"
#include "textio/numedit.h"
#include "textio/wide_uint.h"

namespace textio::numedit {

// A positive finite single as m * 2^e with m in [2^23, 2^24) (subnormals
// normalized too, so e goes down to -172).
struct BinaryValue {
  std::uint32_t m;
  int e;
};

// magnitudeBits: a finite non-zero single without its sign.
inline BinaryValue decompose(std::uint32_t magnitudeBits) {
  ULPX_ASSERT(magnitudeBits != 0 && magnitudeBits < binary32::infinityBits, "a finite non-zero magnitude");
  const std::uint32_t fraction = binary32::fractionOf(magnitudeBits);
  const int biased = static_cast<int>(binary32::exponentFieldOf(magnitudeBits));
  if (biased != 0) return {fraction | binary32::hiddenBit, biased - binary32::significandExponentOffset};
  const int shift = std::countl_zero(fraction) - 8;
  return {fraction << shift, binary32::minLastBitExponent - shift};
}

// u with 10^(u-1) <= N < 10^u.
inline int decimalExponent(BinaryValue v) {
  const auto& entry = decimalExponentTable[v.e + 23 - minBinaryExponent];
  return entry.lowU + (v.m >= entry.threshold ? 1 : 0);
}

// N rounded to `count` significant digits as an integer below 10^count,
// with the decimal exponent after rounding.
struct RoundedInteger {
  std::uint64_t integer;
  int count;
  int exponent;
};

// The quick attempt's table entry for count digits, and t.
struct QuickScale {
  const Pow10Approx* power;
  int t;
};

[[gnu::always_inline]] inline QuickScale quickScaleOf(BinaryValue v, int u, int count) {
  const Pow10Approx& p = pow10Table[count - u - pow10MinExponent];
  return {&p, -(v.e + p.binaryExponent) - 24};
}

// The quick attempt (roundQuickly below) for a count, k and t already
// known to be in range: count at most 19, k in the table, t from 1 to 63.
[[gnu::always_inline]] inline bool roundInRange(BinaryValue v, int u, int count, RoundedInteger& r) {
  const auto [p, t] = quickScaleOf(v, u, count);
  ULPX_ASSERT(count <= 19 && t >= 1 && t <= 63, "the quick attempt's count and shift in range");
  const Uint128 x = static_cast<Uint128>(std::uint64_t{v.m} << 40) * p->mantissa;
  const auto high = static_cast<std::uint64_t>(x >> 64);
  const auto low = static_cast<std::uint64_t>(x);
  const std::uint64_t unit = std::uint64_t{1} << t;
  const std::uint64_t half = unit >> 1;
  const std::uint64_t remainder = high & (unit - 1);
  std::uint64_t integer = high >> t;
  // With an inexact entry the true fraction lies strictly between
  // remainder and remainder + 2 units: undecided only for the remainders
  // half - 1 and unit - 1, the two for which remainder + 1 is a multiple of
  // half; a remainder of exactly half is then above half.
  if ((((remainder + 1) & (half - 1)) == 0) & !p->exact) return false;
  // Up when remainder > half, or remainder == half and either the value
  // is past the tie (inexact entry, or low bits left) or it is a tie and
  // the integer is odd (ties to even).  A remainder of exactly half is
  // rare, so its test is a well-predicted branch that keeps the low word
  // and the entry's mark off the way from the product to the digits.
  integer += remainder > half;
  if (remainder == half) [[unlikely]]
    integer += (low != 0) | !p->exact | (integer & 1u);
  r.integer = integer;
  r.count = count;
  r.exponent = u;
  if (integer == pow10Integers[count]) {  // carry into a new digit
    r.integer = pow10Integers[count > 0 ? count - 1 : 0];
    r.count = std::max(count, 1);
    ++r.exponent;
  }
  return true;
}

// The quick attempt: rounds N * 10^k, k = count - u, which lies in
// [10^(count-1), 10^count), to an integer from a 64-bit approximation of
// 10^k; u is N's decimal exponent.  A count of 0 means N * 10^k lies in
// [0.1, 1): the result is 0 or 1.
//
// X = (m * 2^40) * mantissa is computed exactly in 128 bits, and
// N * 10^k = X * 2^(e - 40 + binaryExponent).  With t the number of
// fraction bits left in X's high word, the integer part is high >> t.  An
// inexact table entry is less than one unit below the true mantissa, which
// puts the true value in (X, X + 2^64): less than one unit of the high word
// above X.  The attempt decides only when that whole interval lies on one
// side of the rounding boundary and inside the same integer, and otherwise
// declines so that the exact path decides.  With an exact table
// entry X is the exact value and ties are recognised here.
[[gnu::always_inline]] inline bool roundQuickly(BinaryValue v, int u, int count, RoundedInteger& r) {
  const int k = count - u;
  if (count > 19 || k < pow10MinExponent || k > pow10MaxExponent) return false;
  const int t = quickScaleOf(v, u, count).t;
  if (t < 1 || t > 63) return false;
  return roundInRange(v, u, count, r);
}

// The most digits an integer rounding keeps: 10^19 < 2^64.
inline constexpr int maxIntegerDigits = 19;

// The exact path of roundToInteger, for the values the quick attempt
// declines.  Out of line: it is rare, and its wide integers would only
// crowd the straight-line writer.
[[gnu::noinline, gnu::cold]] RoundedInteger roundExactlyToInteger(BinaryValue v, int u, int count);

// Whether the caller has shown that the quick attempt's count, k and t are
// in range (the straight-line writer has, for every normal single), so
// that the attempt skips its range checks.
enum class QuickRange : bool { checked, known };

// N rounded to `count` significant digits (0 <= count <= 19) as an
// integer: the quick attempt when it decides, which it does for almost
// every value, and otherwise the exact path.  Every rounding of the field
// editor comes here.
template <QuickRange range = QuickRange::checked>
[[gnu::always_inline]] inline RoundedInteger roundToInteger(BinaryValue v, int u, int count) {
  ULPX_ASSERT(count >= 0 && count <= maxIntegerDigits, "an integer rounding keeps at most 19 digits");
  RoundedInteger r;
  const bool decided = range == QuickRange::known ? roundInRange(v, u, count, r) : roundQuickly(v, u, count, r);
  if (decided) [[likely]] return r;
  return roundExactlyToInteger(v, u, count);
}

// Rounds N to `kept` significant digits (kept >= 0) and stores the digits
// in d: through roundToInteger up to 19 digits, exactly beyond.
void roundDigits(BinaryValue v, int u, std::int64_t kept, DecimalDigits& d);

inline void setZero(DecimalDigits& d) {
  d.count = 0;
  d.exponent = 0;
}

// Significant digits kept when N is rounded to `places` digits after the
// decimal point with at most `cap` significant digits.
inline std::int64_t keptForPlaces(int u, std::int64_t places, std::int64_t cap) { return std::min(cap, places + u); }

}  // namespace textio::numedit
