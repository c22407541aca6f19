// Exact decimal digits of a single, rounded once: the form in which field
// editing builds its fields on them.  Internal to the number editor.
#pragma once

#include "textio/internal_only.h"

#include <cstdint>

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

}  // namespace textio::numedit
