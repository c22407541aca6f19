// The numbers shown for every value of a sweep: exponent, fraction, ULP,
// the three probes and the width of the exponent field.
#pragma once

#include <cstdint>

namespace explore {

// |x| = f * 2^e with 0.5 <= f < 1; 0 for zeros, infinities and NaN.
std::int32_t exponent(float x) noexcept;

// x / 2^exponent(x) with the sign of x; x itself for zeros and infinities,
// the quieted NaN for a NaN.  Exact.
float fraction(float x) noexcept;

// The ULP of a value whose exponent(x) is exponentOfX: 2^(exponentOfX - 24)
// rounded once to single (no flush).  It takes the exponent, which the
// caller has already, rather than the value.
float ulp(std::int32_t exponentOfX) noexcept;

struct Probes {
  float x1;  // x + ULP
  float x2;  // x + ULP * 0.5
  float x3;  // x + ULP * 0.25
};

// The probes of x in single arithmetic, in that order.
Probes probes(float x, float ulp) noexcept;

// Number of characters of n in decimal, a minus sign included.
std::int32_t digitCount(std::int32_t n) noexcept;

// Number of values of a range: ((xEnd + xStep) - xStart) / xStep in single
// arithmetic, truncated toward zero.
std::int32_t rangeCount(float xStart, float xEnd, float xStep) noexcept;

}  // namespace explore
