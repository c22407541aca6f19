// Numeric field editing: exact decimal text of singles and integers in
// fields of fixed width.
#pragma once

#include <cstdint>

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
