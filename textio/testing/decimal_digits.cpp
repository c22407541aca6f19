// The exact digits of a single on their own (textio/testing/decimal_digits.h).
#include "textio/testing/decimal_digits.h"

#include "textio/binary32.h"
#include "textio/numedit/round.h"

namespace textio::numedit {

// Decomposes the magnitude of a single and rounds it to the digits asked for, or returns the zero
// result early.
DecimalDigits decimalDigits(float n, DigitMode mode, std::int32_t count, std::int32_t maxSignificant) noexcept {
  DecimalDigits d;
  setZero(d);
  const std::uint32_t bits = binary32::magnitudeOf(binary32::bitsOf(n));
  if (bits == 0 || bits >= binary32::infinityBits) return d;
  const BinaryValue v = decompose(bits);
  const int u = decimalExponent(v);
  const std::int64_t kept = mode == DigitMode::significant ? count : keptForPlaces(u, count, maxSignificant);
  // Fixed mode lets 0 through: 0.07 to one place has u = -1 and keeps 1 - 1 = 0 digits, yet rounds
  // to a single 1.
  if (mode == DigitMode::significant ? kept < 1 : kept < 0) return d;
  roundDigits(v, u, kept, d);
  return d;
}

}  // namespace textio::numedit
