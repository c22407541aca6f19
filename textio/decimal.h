// Decimal text to single.
#pragma once

#include <optional>
#include <string_view>

namespace textio {

// Converts the text of one numeric value (as list-directed input collects
// it) to a single, or returns nothing when the conversion fails (a word that
// is not INF, INFINITY or NAN, characters left over, or overflow).
//
// Accepted: an optional sign, then either one of the words INF, INFINITY,
// NAN in any case (infinity with the sign; NAN gives the quiet NaN 0xFFC00000,
// or 0x7FC00000 when the text begins with '+'), or digits with at most one
// point and an optional exponent: D, E or Q in either case with an optional
// signed digit string (a bare letter means exponent 0), or a sign with
// digits and no letter (1.5+3 is 1500).  An exponent of more than six digits
// after its leading zeros is out of range: an underflow when negative, an
// overflow otherwise.
//
// Numbers are rounded directly from their exact decimal value to nearest,
// ties to even, with subnormal results kept.  An underflow gives a zero with
// the text's sign (not a failure); a zero significand gives a zero with the
// text's sign.  The bit pattern is built with integer arithmetic, so the
// processor's floating-point modes never change the result.  Any input is
// safe: arbitrary bytes fail cleanly, and the time is linear in the length.
std::optional<float> decimalToSingle(std::string_view token) noexcept;

}  // namespace textio
