// The exact digits of a single on their own, for the tests of the number
// editor's rounding: the field editor rounds in place (textio/numedit/round.h).
#pragma once

#include "textio/internal_only.h"

#include <cstdint>
#include <limits>

#include "textio/numedit/exact_digits.h"

namespace textio::numedit {

// N's sign is ignored; N must be finite and non-zero (subnormals included),
// anything else gives count 0.  In significant mode a count below 1 gives no
// digits.  In fixed mode the result has min(maxSignificant, count + u)
// digits, u being N's own decimal exponent (10^(u-1) <= N < 10^u); when that
// is 0 or less, N rounds to zero or, above half a unit of the last place, to
// that unit: the single digit 1.
DecimalDigits decimalDigits(float n, DigitMode mode, std::int32_t count,
                            std::int32_t maxSignificant = std::numeric_limits<std::int32_t>::max()) noexcept;

}  // namespace textio::numedit
