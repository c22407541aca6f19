// Single arithmetic as the program uses it: IEEE binary32 operations rounded
// to nearest with ties to even, results below the normal range flushed to a
// zero of the true result's sign, subnormal operands used with their value.
#pragma once

#include <cstdint>

namespace explore {

// Sets the floating-point environment for the whole run: round to nearest,
// every exception masked.  The dialogue calls it once, before its first
// statement.
void setFloatEnvironment() noexcept;

float addSingle(float a, float b) noexcept;
float subtractSingle(float a, float b) noexcept;
float multiplySingle(float a, float b) noexcept;
float divideSingle(float a, float b) noexcept;

// Truncates a quotient toward zero to a 32-bit count; NaN, infinities and
// values outside the 32-bit range give -2147483648.
std::int32_t countFromQuotient(float quotient) noexcept;

}  // namespace explore
