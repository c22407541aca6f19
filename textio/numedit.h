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
};

// Writes exactly spec.width characters to out (no terminator).  On overflow
// the field is spec.width asterisks.
EditStatus editReal(float value, const RealFieldSpec& spec, char* out) noexcept;

// Writes exactly width characters (width >= 1) to out: the decimal integer
// right-justified with at least one digit, or asterisks when it does not fit.
EditStatus editInteger(std::int32_t value, std::int32_t width, char* out) noexcept;

}  // namespace textio
