// The straight-line writer for the program's own requests (Gw.d with d
// from 4 to 7, a four-character exponent field, w from 13 to 16) on normal
// singles, and editReal, which tries it first.  One rounding, the field's
// blanks in two stores and its text in a few more; what it does not settle
// (a G decision that needs its own digits, a field that overflows) goes to
// the general field writer with the value already taken apart.
#include <cstdint>

#include "textio/binary32.h"
#include "textio/check.h"
#include "textio/numedit/field.h"
#include "textio/numedit/round.h"
#include "textio/numedit/tables.h"
#include "textio/digits.h"
#include "textio/numedit.h"

namespace textio {
namespace numedit {
namespace {

// The exponent field of an exponent of magnitude below 100: "E", the sign
// and two digits.
void writeExponentPair(char* at, int x) {
  ULPX_ASSERT(x > -100 && x < 100, "an exponent of two digits");
  const int magnitude = x < 0 ? -x : x;
  at[0] = 'E';
  at[1] = x < 0 ? '-' : '+';
  at[2] = static_cast<char>('0' + magnitude / 10);
  at[3] = static_cast<char>('0' + magnitude % 10);
}

// The characters of the `count` digits of v < 10^count (1 <= count <= 8)
// from the first character on, zero bytes after them: the eight digits
// with their leading zeros shifted out, a shift where scaling v up first
// would put a multiplication on the way to the digits.
[[gnu::always_inline]] inline std::uint64_t digitChars(std::uint64_t v, int count) {
  ULPX_ASSERT(count >= 1 && count <= 8 && v < pow10Integers[count], "count digits, count from 1 to 8");
  return eightDigitChars(static_cast<std::uint32_t>(v)) >> (8 * (8 - count));
}

// The mantissa of v < 10^(d+1) (4 <= d <= 7): the first digit, the point
// and the other d digits.  The last store reaches 7 - d bytes past them,
// where the caller writes the exponent field next.
[[gnu::always_inline]] inline void writeMantissa(char* at, std::uint64_t v, int d) {
  ULPX_ASSERT(d >= 4 && d <= 7 && v < pow10Integers[d + 1], "d + 1 digits, d from 4 to 7");
  const std::uint64_t chars = digitChars(v, d + 1);
  at[0] = static_cast<char>(chars);
  at[1] = '.';
  storeChars(at + 2, chars >> 8);
}

// The d digits of v < 10^d (1 <= d <= 7) with a point after the first u of
// them, in one eight-byte store; bytes past the text are blanks, and the
// caller leaves room for them in the field.
[[gnu::always_inline]] inline void writeFixedDigits(std::uint64_t v, int d, int u, char* at) {
  ULPX_ASSERT(d >= 1 && d <= 7 && u >= 0 && u <= d && v < pow10Integers[d], "d digits, d from 1 to 7, u from 0 to d");
  const std::uint64_t chars = digitChars(v, d);
  const int pointAt = 8 * u;  // at most 56
  const std::uint64_t before = (std::uint64_t{1} << pointAt) - 1;
  // Past the d + 1 characters the bytes are zero, and take the blanks.
  const std::uint64_t blanksAfter = 0x2020202020202020u & ~(~std::uint64_t{0} >> (56 - 8 * d));
  const std::uint64_t text =
      (chars & before) | (std::uint64_t{'.'} << pointAt) | ((chars & ~before) << 8) | blanksAfter;
  storeChars(at, text);
}

// Both roundings below keep 4 to 8 digits: N * 10^k lies in [10^3, 10^8) and
// the table entry for k = count - u exists for every normal single (u from
// -37 to 39).  The 128-bit product X lies in [2^126, 2^128), so its high
// word is at least 2^62 and t, about log2(high / (N * 10^k)), lies between
// 35 and 54: the quick attempt's range checks pass, and it declines only
// near a rounding boundary.

// The field's blanks, then the sign at `start` (the first character of
// the text), which the text's first character overwrites when there is
// no sign.  The text itself follows once the rounding has decided.
void startCommonField(char* out, int width, char* start) {
  ULPX_ASSERT(width >= 8 && start >= out && start < out + width, "a field of 8 columns or more, the start in it");
  constexpr std::uint64_t blanks = 0x2020202020202020u;
  storeChars(out, blanks);
  storeChars(out + width - 8, blanks);
  *start = '-';
}

// Exponential form: d + 6 characters and the sign.
bool editCommonExponential(BinaryValue v, int u, bool negative, int width, int d, char* out) {
  const int length = negative + d + 6;
  if (length > width) return false;
  char* at = out + (width - length);
  startCommonField(out, width, at);
  at += negative;
  const RoundedInteger r = roundToInteger<QuickRange::known>(v, u, d + 1);
  writeMantissa(at, r.integer, d);
  writeExponentPair(at + d + 2, r.exponent - 1);
  return true;
}

// Fixed form for u from 0 to d when the quick rounding to d significant
// digits shows that the G decision keeps s = u (fixedWithoutDecisionDigits:
// the decision's d + 1 digits are there, as 9 + u >= d + 1).
// The width leaves room for the sign and the d + 1 characters of the body
// (w - 4 >= d + 2), so it never overflows.
bool editCommonFixed(BinaryValue v, int u, bool negative, int width, int d, char* out) {
  const int fixedWidth = width - 4;
  int length = negative + d + 1;
  const bool leadingZero = (u == 0) & (length + 1 <= fixedWidth);
  length += leadingZero;
  ULPX_ASSERT(length <= fixedWidth, "the program's widths leave room for the fixed form");
  char* at = out + (fixedWidth - length);
  startCommonField(out, width, at);
  at += negative;
  *at = '0';  // overwritten by the digits when there is no room for it
  at += leadingZero;
  const RoundedInteger r = roundToInteger<QuickRange::known>(v, u, d);
  if (!fixedWithoutDecisionDigits(r, u, d)) return false;
  writeFixedDigits(r.integer, d, u, at);
  return true;
}

// A value this writer does not settle goes to the general writer, which
// writes the whole field again: declining after the field was started is
// harmless.
[[gnu::always_inline]] inline bool editCommonForm(BinaryValue v, int u, bool negative, const RealFieldSpec& request,
                                                  char* out) {
  const int width = request.width, d = request.digits;
  if (static_cast<unsigned>(u) <= static_cast<unsigned>(d)) return editCommonFixed(v, u, negative, width, d, out);
  return exponentialWithoutDecisionDigits(u, d) && editCommonExponential(v, u, negative, width, d, out);
}

}  // namespace
}  // namespace numedit

// A call even where its caller is compiled in one piece (the sweep's value
// block): it makes no system call, and one copy serves every field.
[[gnu::noinline]] EditStatus editReal(float value, const RealFieldSpec& request, char* out) noexcept {
  using namespace numedit;
  const std::uint32_t bits = binary32::bitsOf(value);
  const std::uint32_t magnitude = binary32::magnitudeOf(bits);
  constexpr std::uint32_t smallestNormal = binary32::hiddenBit;
  // Zero, subnormals, infinities and NaNs, and every other request, in one
  // test each.
  const bool normal = magnitude - smallestNormal < binary32::infinityBits - smallestNormal;
  if (!(inQuickPath(request) & normal)) return editGenerally(value, request, out);
  const bool negative = binary32::signOf(bits);
  const BinaryValue v{binary32::fractionOf(magnitude) | binary32::hiddenBit,
                      static_cast<int>(binary32::exponentFieldOf(magnitude)) - binary32::significandExponentOffset};
  const int u = decimalExponent(v);
  if (editCommonForm(v, u, negative, request, out)) return EditStatus::ok;
  return editFiniteValue(v, u, negative, request, out);
}

}  // namespace textio
