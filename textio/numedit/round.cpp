// The exact digits of a single: the exact scaling of N by a power of ten
// in wide integers, the exact path of roundToInteger, and roundDigits.
#include <algorithm>
#include <cstdint>

#include "textio/binary32.h"
#include "textio/check.h"
#include "textio/numedit/round.h"
#include "textio/digits.h"
#include "textio/numedit.h"
#include "textio/wide_uint.h"

namespace textio::numedit {
namespace {

// Writes the `count` decimal digits of v (an integer below 10^count).
template <typename Wide>
void writeWideDigits(Wide v, int count, char* digits) {
  for (char* end = digits + count; end > digits;) {
    const int chunk = std::min<int>(19, static_cast<int>(end - digits));
    writeDigitsBackward(v.divide(tenToThe19), chunk, end);
    end -= chunk;
  }
  ULPX_ASSERT(v.isZero(), "v has no more than count digits");
}

// A 128-bit integer seen through the divide() interface of WideUint.
struct Uint128Digits {
  Uint128 v;
  std::uint64_t divide(std::uint64_t divisor) {
    const auto rem = static_cast<std::uint64_t>(v % divisor);
    v /= divisor;
    return rem;
  }
  bool isZero() const { return v == 0; }
};

// Where the exact remainder beyond the last kept digit lies, as a fraction
// of one unit of that digit.
enum class Tail : std::uint8_t { belowHalf, half, aboveHalf };

Tail tailOf(bool atLeastHalf, bool exactlyHalf) {
  if (!atLeastHalf) return Tail::belowHalf;
  return exactlyHalf ? Tail::half : Tail::aboveHalf;
}

// Exact N * 10^k for k >= 0: m * 5^k * 2^(e+k), a power-of-two scaling of
// an integer, so the integer part and the remainder come from shifts.
// 5^164 * 2^24 and 10^120 both fit in 512 bits, and at most 172 bits are
// shifted out.
Tail scaleExactlyUp(BinaryValue v, int k, int count, char* digits) {
  ULPX_ASSERT(k >= 0 && k <= 164 && count <= DecimalDigits::storedDigits, "N * 10^k fits in 512 bits");
  using Wide = WideUint<8>;
  constexpr std::uint64_t fiveToThe27 = 7'450'580'596'923'828'125u;
  Wide n = Wide::of(v.m);
  int fives = k;
  for (; fives >= 27; fives -= 27) n.multiply(fiveToThe27);
  std::uint64_t rest = 1;
  for (; fives > 0; --fives) rest *= 5;
  n.multiply(rest);
  Tail tail = Tail::belowHalf;
  const int twos = v.e + k;
  if (twos >= 0) {
    n.shiftLeft(twos);
  } else {
    const int dropped = -twos;
    tail = tailOf(n.bit(dropped - 1), n.lowBitsZero(dropped - 1));
    n.shiftRight(dropped);
  }
  writeWideDigits(n, count, digits);
  return tail;
}

// Exact N * 10^k for k < 0: m * 2^(e+k) / 5^-k.  N < 2^128 and 5^39 < 2^91,
// so 128-bit division is exact here.
Tail scaleExactlyDown(BinaryValue v, int k, int count, char* digits) {
  ULPX_ASSERT(k < 0 && k >= -39, "5^-k fits in 128 bits");
  Uint128 divisor = 1;
  for (int i = 0; i < -k; ++i) divisor *= 5;
  Uint128 dividend = v.m;
  const int twos = v.e + k;
  if (twos >= 0) {
    dividend <<= twos;
  } else {
    divisor <<= -twos;  // N * 10^k >= 0.1 keeps the divisor below 10 m
  }
  const Uint128 quotient = dividend / divisor;
  const Uint128 remainder = dividend % divisor;
  writeWideDigits(Uint128Digits{quotient}, count, digits);
  return tailOf(2 * remainder >= divisor, 2 * remainder == divisor);
}

// Adds one unit in the last of `count` digits; true on a carry out of the
// first digit, which leaves all of them '0'.
bool incrementDigits(char* digits, int count) {
  for (int i = count - 1; i >= 0; --i) {
    if (digits[i] != '9') {
      ++digits[i];
      return false;
    }
    digits[i] = '0';
  }
  return true;
}

bool roundsUp(Tail tail, bool lastDigitOdd) {
  return tail == Tail::aboveHalf || (tail == Tail::half && lastDigitOdd);
}

// The quick attempt's rounding on the exact path, digits stored in d.
void roundExactly(BinaryValue v, int u, int count, DecimalDigits& d) {
  d.count = count;
  d.exponent = u;
  const int k = count - u;
  const Tail tail = k >= 0 ? scaleExactlyUp(v, k, count, d.digit) : scaleExactlyDown(v, k, count, d.digit);
  const bool lastOdd = count > 0 && ((d.digit[count - 1] - '0') & 1);
  if (!roundsUp(tail, lastOdd)) {
    if (count == 0) setZero(d);
    return;
  }
  if (incrementDigits(d.digit, count)) {
    d.digit[0] = '1';
    d.count = std::max(count, 1);
    ++d.exponent;
  }
}

}  // namespace

RoundedInteger roundExactlyToInteger(BinaryValue v, int u, int count) {
  DecimalDigits d;
  roundExactly(v, u, count, d);
  if (d.count == 0) return {0, count, u};
  std::uint64_t integer = 0;
  for (int i = 0; i < d.count; ++i) integer = integer * 10 + static_cast<std::uint64_t>(d.digit[i] - '0');
  return {integer, d.count, d.exponent};
}

// d is filled in place: its digit bytes are written one by one, and copying
// the struct right after would stall on them.
void roundDigits(BinaryValue v, int u, std::int64_t kept, DecimalDigits& d) {
  ULPX_ASSERT(kept >= 0, "a digit count of zero or more");
  // Past storedDigits every digit is zero, so rounding there is exact.
  const int stored = static_cast<int>(std::min<std::int64_t>(kept, DecimalDigits::storedDigits));
  if (stored <= maxIntegerDigits) {
    const RoundedInteger r = roundToInteger(v, u, stored);
    d.count = r.count;
    d.exponent = r.exponent;
    if (r.integer == 0) return setZero(d);
    writeAllDigits(r.integer, r.count, d.digit + r.count);
  } else {
    roundExactly(v, u, stored, d);
  }
  if (d.count == stored) d.count = static_cast<std::int32_t>(std::min<std::int64_t>(kept, INT32_MAX));
}

}  // namespace textio::numedit
