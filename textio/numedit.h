// Numeric field editing: exact decimal text of singles and integers in
// fields of fixed width.
#pragma once

#include <cstdint>
#include <limits>

namespace textio {

enum class EditStatus : std::uint8_t { ok, overflow };

// One request for a real output field (Gw.d[Ee] with scale factor k).
struct RealFieldSpec {
  std::int32_t width;           // w
  std::int16_t digits;          // d
  std::int16_t exponentDigits;  // e; 0 when the request gives none
  std::int8_t scale;            // k
  bool zeroAsFixed;             // zero in fixed form (formats) or exponential (list-directed)

  friend constexpr bool operator==(const RealFieldSpec&, const RealFieldSpec&) = default;
};

// Whether the field editor writes fields of this request in straight-line
// code (for normal values): Gw.d with w from 13 to 16, d from 4 to 7, no
// exponent width or a width of 2, and scale factor 1.  Every other request
// takes the general writer, with the same results.
constexpr bool inQuickPath(const RealFieldSpec& request) noexcept {
  // Bitwise, one branch for the whole test: the width and d are both in
  // range when neither offset has a bit above the lowest two.
  const unsigned offsets = static_cast<unsigned>((request.width - 13) | (request.digits - 4));
  return (offsets <= 3) & (((request.exponentDigits & ~2) | (request.scale ^ 1)) == 0);
}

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

// Writes exactly request.width characters to out (no terminator).  On
// overflow the field is request.width asterisks.  Only the scale factor 1
// is supported: any other scale, or a negative d or e, gives asterisks and
// overflow.  A width below 1 writes nothing and reports overflow.  An
// infinity or NaN in a field too narrow for its leading blank, sign and
// word gives asterisks.
EditStatus editReal(float value, const RealFieldSpec& request, char* out) noexcept;

// Writes exactly width characters (width >= 1) to out: the decimal integer
// right-justified with at least one digit, or asterisks when it does not fit.
// A width below 1 writes nothing and reports overflow.
EditStatus editInteger(std::int32_t value, std::int32_t width, char* out) noexcept;

}  // namespace textio
