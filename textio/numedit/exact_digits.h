// Exact decimal digits of a single, rounded once: the core that field
// editing builds its fields on.  Internal to the number editor; its tests
// reach it through ulpx_textio_internal_access.
#pragma once

#include "textio/internal_only.h"

#include <cstdint>
#include <limits>

namespace textio::numedit {

// Exact decimal digits of a single.
//
// significant: round N to `count` significant digits.
// fixed: round N to `count` digits after the decimal point, keeping at most
//   `maxSignificant` significant digits (the rounding place moves left when
//   the value has more integer digits than that).
enum class DigitMode : std::uint8_t { significant, fixed };

// The rounded value is 0.D1 D2 ... Dcount times 10^exponent, D1 non-zero.
// Rounding is to nearest with ties to even on the exact binary value; a
// carry out of the first digit (9.99... to 10.0...) leaves "1" followed by
// zeros and raises the exponent by one.  No single has more than 112
// significant decimal digits, so positions past storedDigits are zeros and
// are not stored; at() reads them (and any position past count) as '0'.
// A value that rounds to zero has count 0 and exponent 0.
struct DecimalDigits {
  static constexpr std::int32_t storedDigits = 120;

  char digit[storedDigits];
  std::int32_t count;
  std::int32_t exponent;

  char at(std::int32_t index) const noexcept {
    return index >= 0 && index < count && index < storedDigits ? digit[index] : '0';
  }
};

// N's sign is ignored; N must be finite and non-zero (subnormals included),
// anything else gives count 0.  In significant mode a count below 1 gives no
// digits.  In fixed mode the result has min(maxSignificant, count + u)
// digits, u being N's own decimal exponent (10^(u-1) <= N < 10^u); when that
// is 0 or less, N rounds to zero or, above half a unit of the last place, to
// that unit: the single digit 1.
DecimalDigits decimalDigits(float n, DigitMode mode, std::int32_t count,
                            std::int32_t maxSignificant = std::numeric_limits<std::int32_t>::max()) noexcept;

}  // namespace textio::numedit
