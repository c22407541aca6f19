// Field text for every request: blanks, sign, the fixed and the exponential
// forms, zero, infinity and NaN, the G decision itself, and integer fields.
#include <algorithm>
#include <cstdint>
#include <cstring>

#include "textio/binary32.h"
#include "textio/check.h"
#include "textio/numedit/field.h"
#include "textio/numedit/round.h"
#include "textio/numedit/tables.h"
#include "textio/digits.h"
#include "textio/numedit.h"

namespace textio::numedit {
namespace {

// Left-to-right writer over one field.
class FieldWriter {
 public:
  explicit FieldWriter(char* at) : at_(at) {}
  void put(char c) { *at_++ = c; }
  void repeat(char c, std::int64_t count) {
    for (std::int64_t i = 0; i < count; ++i) *at_++ = c;
  }
  // Digits first..first+count-1 of the rounded value (0-based, '0' outside).
  void digits(const DecimalDigits& d, std::int64_t first, std::int64_t count) {
    for (std::int64_t i = first; i < first + count; ++i)
      *at_++ = i < 0 || i > INT32_MAX ? '0' : d.at(static_cast<std::int32_t>(i));
  }

 private:
  char* at_;
};

EditStatus asterisks(char* out, std::int32_t width) {
  std::memset(out, '*', static_cast<std::size_t>(width));
  return EditStatus::overflow;
}

// Every writer below works on a field already filled with blanks and
// writes only the text, right-justified: this starts it.
FieldWriter rightJustified(char* out, std::int64_t width, std::int64_t length) {
  ULPX_ASSERT(length >= 0 && length <= width, "text that fits the field");
  return FieldWriter(out + (width - length));
}

// n, the blanks after the fixed form: those of an exponent field, so that
// fixed and exponential values line up.
std::int32_t trailingBlanks(const RealFieldSpec& request) {
  return request.exponentDigits > 0 ? request.exponentDigits + 2 : 4;
}

// Where the fixed form's text goes in its width: the text is the optional
// sign, the optional "0" (written only when there is room for it), the
// integer digits, "." and the fraction digits.
struct FixedLayout {
  std::int64_t start;  // offset of the text in the width
  bool minus;
  bool leadingZero;
};

// False when the text does not fit even without the optional zero.
bool layOutFixed(std::int64_t integerDigits, std::int64_t fractionDigits, bool minus, std::int64_t width,
                 FixedLayout& layout) {
  std::int64_t length = minus + integerDigits + 1 + fractionDigits;
  layout.minus = minus;
  layout.leadingZero = integerDigits == 0 && length + 1 <= width;
  length += layout.leadingZero;
  layout.start = width - length;
  return length <= width;
}

// Fixed form of N (digits already rounded to `fractionDigits` places) in
// `width` characters.
EditStatus writeFixedBody(const DecimalDigits& d, bool negative, std::int64_t fractionDigits, char* out,
                          std::int64_t width) {
  const bool zero = d.count == 0;
  const std::int64_t integerDigits = zero ? 0 : std::max(d.exponent, 0);
  FixedLayout layout;
  if (!layOutFixed(integerDigits, fractionDigits, negative && !zero, width, layout)) return EditStatus::overflow;
  FieldWriter text(out + layout.start);
  if (layout.minus) text.put('-');
  if (layout.leadingZero) text.put('0');
  text.digits(d, 0, integerDigits);
  text.put('.');
  text.digits(d, zero ? -fractionDigits : std::int64_t{d.exponent}, fractionDigits);
  return EditStatus::ok;
}

// The fixed form: width w - n with `fractionDigits` places, then n blanks.
// digits holds N rounded to those places.
EditStatus writeFixed(const DecimalDigits& digits, bool negative, std::int64_t fractionDigits,
                      const RealFieldSpec& request, char* out) {
  const std::int64_t blanks = trailingBlanks(request);
  const std::int64_t width = request.width - blanks;
  if (width < 1 || writeFixedBody(digits, negative, fractionDigits, out, width) != EditStatus::ok)
    return asterisks(out, request.width);
  return EditStatus::ok;
}

EditStatus writeFixedValue(BinaryValue v, int u, bool negative, std::int64_t fractionDigits,
                           const RealFieldSpec& request, char* out) {
  DecimalDigits digits;
  setZero(digits);
  const std::int64_t kept = keptForPlaces(u, fractionDigits, INT32_MAX);
  if (kept >= 0) roundDigits(v, u, kept, digits);
  return writeFixed(digits, negative, fractionDigits, request, out);
}

EditStatus writeFixedZero(const RealFieldSpec& request, char* out) {
  if (request.digits < 1) return asterisks(out, request.width);
  DecimalDigits zero;
  setZero(zero);
  return writeFixed(zero, false, request.digits - 1, request, out);
}

// Characters of the exponent field for exponent x, or -1 when x needs more
// digits than the request gives.  Without e, singles never need more than
// three digits.
std::int64_t exponentFieldLength(int x, const RealFieldSpec& request) {
  if (request.exponentDigits == 0) return 4;  // "E+dd" or "+ddd"
  const int magnitude = x < 0 ? -x : x;
  const int needed = magnitude >= 100 ? 3 : magnitude >= 10 ? 2 : 1;
  return needed > request.exponentDigits ? -1 : 2 + request.exponentDigits;
}

void writeExponentField(FieldWriter& text, int x, const RealFieldSpec& request) {
  const int magnitude = x < 0 ? -x : x;
  const int digits = request.exponentDigits > 0 ? request.exponentDigits : magnitude >= 100 ? 3 : 2;
  if (request.exponentDigits > 0 || magnitude < 100) text.put('E');
  text.put(x < 0 ? '-' : '+');
  text.repeat('0', digits - 3);
  if (digits >= 3) text.put(static_cast<char>('0' + magnitude / 100));
  if (digits >= 2) text.put(static_cast<char>('0' + magnitude / 10 % 10));
  text.put(static_cast<char>('0' + magnitude % 10));
}

// Characters of the exponential form with exponent x, or -1 when it does
// not fit the width.
std::int64_t exponentialLength(int x, bool negative, const RealFieldSpec& request) {
  const std::int64_t exponentLength = exponentFieldLength(x, request);
  const std::int64_t length = negative + 2 + request.digits + exponentLength;
  return exponentLength < 0 || length > request.width ? -1 : length;
}

EditStatus writeExponential(BinaryValue v, int u, bool negative, const RealFieldSpec& request, char* out) {
  DecimalDigits d;
  roundDigits(v, u, request.digits + 1, d);
  const int x = d.exponent - 1;
  const std::int64_t length = exponentialLength(x, negative, request);
  if (length < 0) return asterisks(out, request.width);
  FieldWriter text = rightJustified(out, request.width, length);
  if (negative) text.put('-');
  text.digits(d, 0, 1);
  text.put('.');
  text.digits(d, 1, request.digits);
  writeExponentField(text, x, request);
  return EditStatus::ok;
}

// Zero in exponential form: the scale factor counts as 0, and there is
// never a minus sign.
EditStatus writeExponentialZero(const RealFieldSpec& request, char* out) {
  const std::int64_t exponentLength = 2 + (request.exponentDigits > 0 ? request.exponentDigits : 2);
  std::int64_t length = 1 + request.digits + exponentLength;
  const bool leadingZero = length + 1 <= request.width;
  length += leadingZero;
  if (length > request.width) return asterisks(out, request.width);
  FieldWriter text = rightJustified(out, request.width, length);
  if (leadingZero) text.put('0');
  text.put('.');
  text.repeat('0', request.digits);
  text.put('E');
  text.put('+');
  text.repeat('0', exponentLength - 2);
  return EditStatus::ok;
}

// A word placed after one blank, left-aligned, blanks up to the width.
EditStatus writeLeftAlignedWord(const char* word, std::int64_t length, char* out, std::int32_t width) {
  if (1 + length > width) return asterisks(out, width);
  std::memcpy(out + 1, word, static_cast<std::size_t>(length));
  return EditStatus::ok;
}

EditStatus writeNaN(const RealFieldSpec& request, char* out) {
  if (request.exponentDigits > 0) return writeLeftAlignedWord("NaN", 3, out, request.width);
  if (request.width < 3) return asterisks(out, request.width);
  FieldWriter text = rightJustified(out, request.width, 3);
  text.put('N');
  text.put('a');
  text.put('N');
  return EditStatus::ok;
}

EditStatus writeInfinity(bool negative, const RealFieldSpec& request, char* out) {
  return negative ? writeLeftAlignedWord("-Infinity", 9, out, request.width)
                  : writeLeftAlignedWord("Infinity", 8, out, request.width);
}

// Whether the decision digits D1..Dd are all 9 and D(d+1) is 5 or more,
// i.e. rounding to d significant digits would carry into a new digit.
// Digits past the decision digits count as zeros.
bool carriesIntoNewDigit(const DecimalDigits& digits, int d) {
  for (int i = 0; i < d; ++i)
    if (digits.at(i) != '9') return false;
  return digits.at(d) >= '5';
}

// Steps after the decision digits: the number s of digits the fixed form
// shows before the point, or -1 for the exponential form; u is the
// exponent of the decision digits.
int fixedFormDigits(int u, bool carries, int d) {
  if (exponentialWithoutDecisionDigits(u, d)) return -1;
  if (carries) return u >= d ? -1 : u + 1;
  return u == -1 ? -1 : u;
}

}  // namespace

// The G decision, made on N rounded to q places after the point with at
// most w significant digits.
int fixedIntegerDigits(BinaryValue v, int u, const RealFieldSpec& request) {
  const int d = request.digits;
  const int places = d <= 9 ? 9 : d + 2;
  if (places + u < 1) return -1;  // too small for the decision places
  if (exponentialWithoutDecisionDigits(u, d)) return -1;
  const std::int64_t kept = keptForPlaces(u, places, request.width);
  DecimalDigits digits;
  roundDigits(v, u, kept, digits);
  return fixedFormDigits(digits.exponent, carriesIntoNewDigit(digits, d), d);
}

namespace {

// editFiniteValue on a field already filled with blanks.
EditStatus editFiniteBlankField(BinaryValue v, int u, bool negative, const RealFieldSpec& request, char* out) {
  const int s = fixedIntegerDigits(v, u, request);
  if (s < 0) return writeExponential(v, u, negative, request, out);
  return writeFixedValue(v, u, negative, request.digits - s, request, out);
}

// editReal on a field already filled with blanks.
EditStatus editBlankField(float value, const RealFieldSpec& request, char* out) {
  if (request.scale != 1 || request.digits < 0 || request.exponentDigits < 0) return asterisks(out, request.width);
  const std::uint32_t bits = binary32::bitsOf(value);
  const bool negative = binary32::signOf(bits);
  const std::uint32_t magnitude = binary32::magnitudeOf(bits);
  if (magnitude > binary32::infinityBits) return writeNaN(request, out);
  if (magnitude == binary32::infinityBits) return writeInfinity(negative, request, out);
  if (magnitude == 0) return request.zeroAsFixed ? writeFixedZero(request, out) : writeExponentialZero(request, out);
  const BinaryValue v = decompose(magnitude);
  return editFiniteBlankField(v, decimalExponent(v), negative, request, out);
}

void fillBlanks(char* out, std::int32_t width) { std::memset(out, ' ', static_cast<std::size_t>(width)); }

}  // namespace

// Out of line, so that the straight-line writer that calls it stays small.
[[gnu::noinline]] EditStatus editGenerally(float value, const RealFieldSpec& request, char* out) noexcept {
  if (request.width < 1) return EditStatus::overflow;
  fillBlanks(out, request.width);
  return editBlankField(value, request, out);
}

[[gnu::noinline]] EditStatus editFiniteValue(BinaryValue v, int u, bool negative, const RealFieldSpec& request,
                                             char* out) noexcept {
  ULPX_ASSERT(request.width >= 1 && request.scale == 1 && request.digits >= 0 && request.exponentDigits >= 0,
              "a request that the general writer takes as it is");
  fillBlanks(out, request.width);
  return editFiniteBlankField(v, u, negative, request, out);
}

}  // namespace textio::numedit

namespace textio {

EditStatus editInteger(std::int32_t value, std::int32_t width, char* out) noexcept {
  if (width < 1) return EditStatus::overflow;
  const bool negative = value < 0;
  std::uint32_t magnitude = negative ? 0u - static_cast<std::uint32_t>(value) : static_cast<std::uint32_t>(value);
  const int digits = decimalDigitCount(magnitude);
  const std::int64_t length = digits + negative;
  if (length > width) return numedit::asterisks(out, width);
  std::memset(out, ' ', static_cast<std::size_t>(width - length));
  if (negative) out[width - length] = '-';
  writeAllDigits(magnitude, digits, out + width);
  return EditStatus::ok;
}

}  // namespace textio
