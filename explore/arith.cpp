// Single operations done once in double and rounded to single, with the flush of tiny results decided in software.
#include "explore/arith.h"

#include <cfenv>
#include <cfloat>
#include <cmath>

#if defined(__SSE2__)
#include <xmmintrin.h>
#endif

// Each single operation is carried out once in double precision and then
// rounded to single.  For +, -, * and / of two singles a double result
// rounded again to single equals the directly rounded single result
// (53 >= 2 * 24 + 2), and the double never underflows or overflows for
// single operands (products reach 2^-298 at the least and 2^256 at the
// most).  That leaves the flush rule to decide in software, on a value
// that still carries the true result's magnitude and sign.  The outcome
// depends neither on the processor's flush-to-zero or denormals-are-zero
// modes nor on compile-time folding, which evaluates the same double
// operation and the same test.
#if defined(__FAST_MATH__)
#error "single arithmetic must not be compiled with fast-math options"
#endif
#if FLT_EVAL_METHOD != 0
#error "single arithmetic needs operations evaluated in their own type (no x87)"
#endif

namespace explore {
namespace {

// A result is flushed when its magnitude rounded to 24 bits with an
// unbounded exponent is below 2^-126.  The largest 24-bit value below 2^-126
// is 2^-126 - 2^-150; halfway to 2^-126, 2^-126 - 2^-151, rounds up to 2^-126
// (its even neighbour), so exactly the magnitudes below it are flushed.
constexpr double flushBelow = 0x1.ffffffp-127;

float roundToSingle(double exact) noexcept {
  if (std::fabs(exact) < flushBelow && exact != 0.0) {
    return std::signbit(exact) ? -0.0f : 0.0f;
  }
  return static_cast<float>(exact);
}

}  // namespace

void setFloatEnvironment() noexcept {
  // The default environment clears any flush-to-zero or denormals-are-zero
  // bits a parent process may have left; the operations above must see
  // subnormal operands with their value.
  std::fesetenv(FE_DFL_ENV);
#if defined(__SSE2__)
  // Not every C library's default environment clears them: MinGW-w64's
  // leaves the SSE control register's flush bits as they were.
  constexpr unsigned flushToZero = 0x8000, denormalsAreZero = 0x0040;
  _mm_setcsr(_mm_getcsr() & ~(flushToZero | denormalsAreZero));
#endif
  std::fesetround(FE_TONEAREST);
  std::fenv_t saved;
  std::feholdexcept(&saved);  // non-stop mode: no exception ever traps
}

float addSingle(float a, float b) noexcept {
  return roundToSingle(static_cast<double>(a) + static_cast<double>(b));
}

float subtractSingle(float a, float b) noexcept {
  return roundToSingle(static_cast<double>(a) - static_cast<double>(b));
}

float multiplySingle(float a, float b) noexcept {
  return roundToSingle(static_cast<double>(a) * static_cast<double>(b));
}

float divideSingle(float a, float b) noexcept {
  return roundToSingle(static_cast<double>(a) / static_cast<double>(b));
}

std::int32_t countFromQuotient(float quotient) noexcept {
  // Written so that a NaN fails the test; -2^31 itself is in range.
  if (!(quotient >= -2147483648.0f && quotient < 2147483648.0f)) {
    return INT32_MIN;
  }
  return static_cast<std::int32_t>(quotient);
}

}  // namespace explore
