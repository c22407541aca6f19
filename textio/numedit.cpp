#include "textio/numedit.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>
#include <optional>

#include "textio/numedit_digits.h"
#include "textio/numedit_tables.h"
#include "textio/numedit_wide.h"

namespace textio {

namespace {

using detail::Uint128;

// ===========================================================================
// Exact digits
// ===========================================================================

// A positive finite single as m * 2^e with m in [2^23, 2^24) (subnormals
// normalized too, so e goes down to -172).
struct BinaryValue {
  std::uint32_t m;
  int e;
};

BinaryValue decompose(std::uint32_t bits) {
  const std::uint32_t fraction = bits & 0x7FFFFFu;
  const int biased = static_cast<int>((bits >> 23) & 0xFFu);
  if (biased != 0) return {fraction | 0x800000u, biased - 150};
  const int shift = std::countl_zero(fraction) - 8;
  return {fraction << shift, -149 - shift};
}

// u with 10^(u-1) <= N < 10^u.
int decimalExponent(BinaryValue v) {
  const auto& entry = detail::decimalExponentTable[v.e + 23 - detail::minBinaryExponent];
  return entry.lowU + (v.m >= entry.threshold ? 1 : 0);
}

constexpr char digitPairs[] =
    "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
    "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
    "8081828384858687888990919293949596979899";

void writePair(unsigned pair, char* at) { std::memcpy(at, digitPairs + 2 * pair, 2); }

// Writes the eight digits of v < 10^8: its two halves convert side by side.
void writeEightDigits(std::uint32_t v, char* at) {
  const std::uint32_t high = v / 10000, low = v % 10000;
  writePair(high / 100, at);
  writePair(high % 100, at + 2);
  writePair(low / 100, at + 4);
  writePair(low % 100, at + 6);
}

// Writes the `count` low decimal digits of v, with leading zeros, ending at
// end, and returns what is left of v (v / 10^count).
std::uint64_t writeDigitsBackward(std::uint64_t v, int count, char* end) {
  for (; count >= 8; count -= 8) {
    end -= 8;
    writeEightDigits(static_cast<std::uint32_t>(v % 100'000'000), end);
    v /= 100'000'000;
  }
  if (count >= 4) {
    const auto group = static_cast<unsigned>(v % 10000);
    v /= 10000;
    end -= 4;
    writePair(group / 100, end);
    writePair(group % 100, end + 2);
    count -= 4;
  }
  if (count >= 2) {
    end -= 2;
    writePair(static_cast<unsigned>(v % 100), end);
    v /= 100;
    count -= 2;
  }
  if (count == 1) {
    *--end = static_cast<char>('0' + v % 10);
    v /= 10;
  }
  return v;
}

// The same for v below 10^count, the common eight digits in one step.
void writeAllDigits(std::uint64_t v, int count, char* end) {
  if (count == 8) {
    writeEightDigits(static_cast<std::uint32_t>(v), end - 8);
  } else {
    writeDigitsBackward(v, count, end);
  }
}

constexpr std::uint64_t tenToThe19 = 10'000'000'000'000'000'000u;

// Writes the `count` decimal digits of v (an integer below 10^count).
template <typename Wide>
void writeWideDigits(Wide v, int count, char* digits) {
  for (char* end = digits + count; end > digits;) {
    const int chunk = std::min<int>(19, static_cast<int>(end - digits));
    writeDigitsBackward(v.divide(tenToThe19), chunk, end);
    end -= chunk;
  }
}

// A 128-bit integer seen through the divide() interface of WideUint.
struct Uint128Digits {
  Uint128 v;
  std::uint64_t divide(std::uint64_t divisor) {
    const auto rem = static_cast<std::uint64_t>(v % divisor);
    v /= divisor;
    return rem;
  }
};

// Where the exact remainder beyond the last kept digit lies, as a fraction
// of one unit of that digit.
enum class Tail : std::uint8_t { belowHalf, half, aboveHalf };

Tail tailOf(bool atLeastHalf, bool exactlyHalf) {
  if (!atLeastHalf) return Tail::belowHalf;
  return exactlyHalf ? Tail::half : Tail::aboveHalf;
}

// Exact N * 10^k for k >= 0: m * 5^k * 2^(e+k), a power-of-two scaling of
// an integer, so the integer part and the remainder come from shifts.
// 5^164 * 2^24 and 10^120 both fit in 512 bits, and at most 172 bits are
// shifted out.
Tail scaleExactlyUp(BinaryValue v, int k, int count, char* digits) {
  using Wide = detail::WideUint<8>;
  constexpr std::uint64_t fiveToThe27 = 7'450'580'596'923'828'125u;
  Wide n = Wide::of(v.m);
  int fives = k;
  for (; fives >= 27; fives -= 27) n.multiply(fiveToThe27);
  std::uint64_t rest = 1;
  for (; fives > 0; --fives) rest *= 5;
  n.multiply(rest);
  Tail tail = Tail::belowHalf;
  const int twos = v.e + k;
  if (twos >= 0) {
    n.shiftLeft(twos);
  } else {
    const int dropped = -twos;
    tail = tailOf(n.bit(dropped - 1), n.lowBitsZero(dropped - 1));
    n.shiftRight(dropped);
  }
  writeWideDigits(n, count, digits);
  return tail;
}

// Exact N * 10^k for k < 0: m * 2^(e+k) / 5^-k.  N < 2^128 and 5^39 < 2^91,
// so 128-bit division is exact here.
Tail scaleExactlyDown(BinaryValue v, int k, int count, char* digits) {
  Uint128 divisor = 1;
  for (int i = 0; i < -k; ++i) divisor *= 5;
  Uint128 dividend = v.m;
  const int twos = v.e + k;
  if (twos >= 0) {
    dividend <<= twos;
  } else {
    divisor <<= -twos;  // N * 10^k >= 0.1 keeps the divisor below 10 m
  }
  const Uint128 quotient = dividend / divisor;
  const Uint128 remainder = dividend % divisor;
  writeWideDigits(Uint128Digits{quotient}, count, digits);
  return tailOf(2 * remainder >= divisor, 2 * remainder == divisor);
}

// Adds one unit in the last of `count` digits; true on a carry out of the
// first digit, which leaves all of them '0'.
bool incrementDigits(char* digits, int count) {
  for (int i = count - 1; i >= 0; --i) {
    if (digits[i] != '9') {
      ++digits[i];
      return false;
    }
    digits[i] = '0';
  }
  return true;
}

bool roundsUp(Tail tail, bool lastDigitOdd) {
  return tail == Tail::aboveHalf || (tail == Tail::half && lastDigitOdd);
}

void setZero(DecimalDigits& d) {
  d.count = 0;
  d.exponent = 0;
}

// N rounded to `count` significant digits as an integer below 10^count,
// with the decimal exponent after rounding.
struct QuickRounded {
  std::uint64_t integer;
  int count;
  int exponent;
};

// The quick attempt's table entry for count digits, and t.
struct QuickScale {
  const detail::Pow10Approx* power;
  int t;
};

[[gnu::always_inline]] inline QuickScale quickScaleOf(BinaryValue v, int u, int count) {
  const detail::Pow10Approx& p = detail::pow10Table[count - u - detail::pow10MinExponent];
  return {&p, -(v.e + p.binaryExponent) - 24};
}

// The quick attempt (roundQuickly below) for a count, k and t already
// known to be in range: count at most 19, k in the table, t from 1 to 63.
[[gnu::always_inline]] inline bool roundInRange(BinaryValue v, int u, int count, QuickRounded& r) {
  const auto [p, t] = quickScaleOf(v, u, count);
  const Uint128 x = static_cast<Uint128>(std::uint64_t{v.m} << 40) * p->mantissa;
  const auto high = static_cast<std::uint64_t>(x >> 64);
  const auto low = static_cast<std::uint64_t>(x);
  const std::uint64_t unit = std::uint64_t{1} << t;
  const std::uint64_t half = unit >> 1;
  const std::uint64_t remainder = high & (unit - 1);
  std::uint64_t integer = high >> t;
  // With an inexact entry the true fraction lies strictly between
  // remainder and remainder + 2 units: undecided only for the remainders
  // half - 1 and unit - 1, the two for which remainder + 1 is a multiple of
  // half; a remainder of exactly half is then above half.
  if ((((remainder + 1) & (half - 1)) == 0) & !p->exact) return false;
  // Up when remainder > half, or remainder == half and either the value
  // is past the tie (inexact entry, or low bits left) or it is a tie and
  // the integer is odd (ties to even).  Bitwise rather than short-circuit logic: the outcomes are
  // data-dependent and a mispredicted branch costs more than the arithmetic.
  const std::uint64_t pastTie = (low != 0) | !p->exact | (integer & 1u);
  integer += remainder + pastTie > half;
  r.integer = integer;
  r.count = count;
  r.exponent = u;
  if (integer == detail::pow10Integers[count]) {  // carry into a new digit
    r.integer = detail::pow10Integers[count > 0 ? count - 1 : 0];
    r.count = std::max(count, 1);
    ++r.exponent;
  }
  return true;
}

// The quick attempt: rounds N * 10^k, k = count - u, which lies in
// [10^(count-1), 10^count), to an integer from a 64-bit approximation of
// 10^k; u is N's decimal exponent.  A count of 0 means N * 10^k lies in
// [0.1, 1): the result is 0 or 1.
//
// X = (m * 2^40) * mantissa is computed exactly in 128 bits, and
// N * 10^k = X * 2^(e - 40 + binaryExponent).  With t the number of
// fraction bits left in X's high word, the integer part is high >> t.  An
// inexact table entry is less than one unit below the true mantissa, which
// puts the true value in (X, X + 2^64): less than one unit of the high word
// above X.  The attempt decides only when that whole interval lies on one
// side of the rounding boundary and inside the same integer, and otherwise
// declines so that the exact path decides.  With an exact table
// entry X is the exact value and ties are recognised here.
[[gnu::always_inline]] inline bool roundQuickly(BinaryValue v, int u, int count, QuickRounded& r) {
  const int k = count - u;
  if (count > 19 || k < detail::pow10MinExponent || k > detail::pow10MaxExponent) return false;
  const int t = quickScaleOf(v, u, count).t;
  if (t < 1 || t > 63) return false;
  return roundInRange(v, u, count, r);
}

// The same rounding on the exact path, digits stored in d.
void roundExactly(BinaryValue v, int u, int count, DecimalDigits& d) {
  d.count = count;
  d.exponent = u;
  const int k = count - u;
  const Tail tail = k >= 0 ? scaleExactlyUp(v, k, count, d.digit) : scaleExactlyDown(v, k, count, d.digit);
  const bool lastOdd = count > 0 && ((d.digit[count - 1] - '0') & 1);
  if (!roundsUp(tail, lastOdd)) {
    if (count == 0) setZero(d);
    return;
  }
  if (incrementDigits(d.digit, count)) {
    d.digit[0] = '1';
    d.count = std::max(count, 1);
    ++d.exponent;
  }
}

// Rounds N to `kept` significant digits (kept >= 0) and stores the digits
// in d, which is filled in place: its digit bytes are written one by one,
// and copying the struct right after would stall on them.
void roundDigits(BinaryValue v, int u, std::int64_t kept, DecimalDigits& d) {
  // Past storedDigits every digit is zero, so rounding there is exact.
  const int stored = static_cast<int>(std::min<std::int64_t>(kept, DecimalDigits::storedDigits));
  QuickRounded quick;
  if (roundQuickly(v, u, stored, quick)) {
    d.count = quick.count;
    d.exponent = quick.exponent;
    if (quick.integer == 0) return setZero(d);
    writeAllDigits(quick.integer, quick.count, d.digit + quick.count);
  } else {
    roundExactly(v, u, stored, d);
  }
  if (d.count == stored) d.count = static_cast<std::int32_t>(std::min<std::int64_t>(kept, INT32_MAX));
}

// Significant digits kept when N is rounded to `places` digits after the
// decimal point with at most `cap` significant digits.
std::int64_t keptForPlaces(int u, std::int64_t places, std::int64_t cap) { return std::min(cap, places + u); }

}  // namespace

DecimalDigits decimalDigits(float n, DigitMode mode, std::int32_t count, std::int32_t maxSignificant) noexcept {
  DecimalDigits d;
  setZero(d);
  const std::uint32_t bits = std::bit_cast<std::uint32_t>(n) & 0x7FFFFFFFu;
  if (bits == 0 || bits >= 0x7F800000u) return d;
  const BinaryValue v = decompose(bits);
  const int u = decimalExponent(v);
  const std::int64_t kept = mode == DigitMode::significant ? count : keptForPlaces(u, count, maxSignificant);
  if (mode == DigitMode::significant ? kept < 1 : kept < 0) return d;
  roundDigits(v, u, kept, d);
  return d;
}

namespace {

// ===========================================================================
// Field text
// ===========================================================================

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
bool carriesIntoNewDigit(const QuickRounded& r, int d) {
  if (r.count < d + 1) return false;
  const std::uint64_t nines = detail::pow10Integers[d + 1] - 5;  // 99...95
  return r.integer >= nines * detail::pow10Integers[r.count - d - 1];
}

bool carriesIntoNewDigit(const DecimalDigits& digits, int d) {
  for (int i = 0; i < d; ++i)
    if (digits.at(i) != '9') return false;
  return digits.at(d) >= '5';
}

// Steps after the decision digits: the number s of digits the fixed form
// shows before the point, or -1 for the exponential form; u is the
// exponent of the decision digits.
int fixedFormDigits(int u, bool carries, int d) {
  if (u < -1 || u > d) return -1;
  if (carries) return u >= d ? -1 : u + 1;
  return u == -1 ? -1 : u;
}

// The G decision, made on N rounded to q places after the point with at
// most w significant digits.
int fixedIntegerDigits(BinaryValue v, int u, const RealFieldSpec& request) {
  const int d = request.digits;
  const int places = d <= 9 ? 9 : d + 2;
  if (places + u < 1) return -1;  // too small for the decision places
  // Rounding raises u by one at most, and raises -2 to -1 only with the
  // digits 1000..., which step 7 sends to the exponential form too: only
  // u from -1 to d needs the decision digits.
  if (u < -1 || u > d) return -1;
  const std::int64_t kept = keptForPlaces(u, places, request.width);
  QuickRounded quick;
  if (kept <= 19 && roundQuickly(v, u, static_cast<int>(kept), quick))
    return fixedFormDigits(quick.exponent, carriesIntoNewDigit(quick, d), d);
  DecimalDigits digits;
  roundDigits(v, u, kept, digits);
  return fixedFormDigits(digits.exponent, carriesIntoNewDigit(digits, d), d);
}

// ---------------------------------------------------------------------------
// The quick path for the common case: one rounding that the quick attempt
// decides, digits written straight from the integer.  It declines whatever
// it does not cover, and the general path above then does the work.

// "E", the sign and the two digits of every exponent of magnitude below
// 100, as character words (first character in the low byte).
constexpr auto exponentFields = [] {
  std::array<std::uint32_t, 199> table{};
  for (int x = -99; x <= 99; ++x) {
    const auto magnitude = static_cast<std::uint32_t>(x < 0 ? -x : x);
    const std::uint32_t sign = x < 0 ? '-' : '+';
    table[x + 99] = std::uint32_t{'E'} | sign << 8 | ('0' + magnitude / 10) << 16 | ('0' + magnitude % 10) << 24;
  }
  return table;
}();

// The exponent field of an exponent of magnitude below 100 in one store.
void writeExponentPair(char* at, int x) { detail::storeChars(at, exponentFields[x + 99]); }

// The mantissa of v < 10^(d+1) (4 <= d <= 7): the first digit, the point
// and the other d digits.  The last store reaches 8 - d bytes past them,
// where the caller writes the exponent field next.
[[gnu::always_inline]] inline void writeMantissa(char* at, std::uint64_t v, int d) {
  const std::uint64_t chars = detail::eightDigitChars(static_cast<std::uint32_t>(v * detail::pow10Integers[7 - d]));
  at[0] = static_cast<char>(chars);
  at[1] = '.';
  detail::storeChars(at + 2, chars >> 8);
}

// Exponential form with at most 19 significant digits.
std::optional<EditStatus> editExponentialQuickly(BinaryValue v, int u, bool negative, const RealFieldSpec& request,
                                                 char* out) {
  const int d = request.digits;
  QuickRounded r;
  if (d + 1 > 19 || !roundQuickly(v, u, d + 1, r)) return std::nullopt;
  const int x = r.exponent - 1;
  const std::int64_t length = exponentialLength(x, negative, request);
  if (length < 0) return asterisks(out, request.width);
  char* at = out + (request.width - length);
  *at = '-';  // overwritten by the first digit when there is no sign
  at += negative;
  const bool twoDigitExponent = request.exponentDigits == 0 || request.exponentDigits == 2;  // singles need no more
  if (twoDigitExponent && d >= 4 && d <= 7) {
    writeMantissa(at, r.integer, d);
    writeExponentPair(at + d + 2, x);
    return EditStatus::ok;
  }
  // All d + 1 digits one place to the right, then the first moved before
  // the point.
  writeAllDigits(r.integer, d + 1, at + d + 2);
  at[0] = at[1];
  at[1] = '.';
  at += d + 2;
  if (twoDigitExponent) {
    writeExponentPair(at, x);
  } else {
    FieldWriter text(at);
    writeExponentField(text, x, request);
  }
  return EditStatus::ok;
}

// The d digits of v < 10^d (1 <= d <= 7) with a point after the first u of
// them, in one eight-byte store; bytes past the text are blanks, and the
// caller leaves room for them in the field.
[[gnu::always_inline]] inline void writeFixedDigits(std::uint64_t v, int d, int u, char* at) {
  const std::uint64_t chars = detail::eightDigitChars(static_cast<std::uint32_t>(v * detail::pow10Integers[8 - d]));
  const int pointAt = 8 * u;  // at most 56
  const std::uint64_t before = (std::uint64_t{1} << pointAt) - 1;
  std::uint64_t text = (chars & before) | (std::uint64_t{'.'} << pointAt) | ((chars & ~before) << 8);
  const std::uint64_t kept = ~std::uint64_t{0} >> (56 - 8 * d);  // the d + 1 characters
  text = (text & kept) | (0x2020202020202020u & ~kept);
  detail::storeChars(at, text);
}

// Fixed form when the decision needs no decision digits of its own.
//
// With P >= d + 1 decision digits, a carry in the decision (D1..Dd all 9,
// D(d+1) >= 5, or a carry of the rounding to P digits into 10^u) needs
// N >= 10^u - 5.5 * 10^(u-d-1), and then N rounded to d - u places is at
// least 10^d - 1.  So when that rounding stays below 10^d - 1, s = u and it
// is already the fixed form's rounding; otherwise the general path decides.
std::optional<EditStatus> editFixedQuickly(BinaryValue v, int u, bool negative, const RealFieldSpec& request,
                                           char* out) {
  const int d = request.digits;
  const int places = d <= 9 ? 9 : d + 2;
  if (u < 0 || u > d || d > 19 || std::min<std::int64_t>(request.width, places + u) < d + 1) return std::nullopt;
  QuickRounded r;
  if (!roundQuickly(v, u, d, r) || r.exponent != u || r.integer + 1 >= detail::pow10Integers[d]) return std::nullopt;
  const int fractionDigits = d - u;
  const std::int64_t width = request.width - trailingBlanks(request);
  FixedLayout layout;
  if (width < 1 || !layOutFixed(u, fractionDigits, negative, width, layout)) return asterisks(out, request.width);
  char* at = out + layout.start;
  *at = '-';  // overwritten next when there is no sign
  at += layout.minus;
  if (layout.leadingZero) *at++ = '0';
  if (d >= 1 && d <= 7 && trailingBlanks(request) >= 7 - d) {
    writeFixedDigits(r.integer, d, u, at);
    return EditStatus::ok;
  }
  const std::uint64_t integerPart = writeDigitsBackward(r.integer, fractionDigits, at + u + 1 + fractionDigits);
  at[u] = '.';
  writeDigitsBackward(integerPart, u, at + u);
  return EditStatus::ok;
}

// ---------------------------------------------------------------------------
// The program's own requests (Gw.d with d from 4 to 7, a four-character
// exponent field, w from 13 to 16) on normal singles, in straight-line
// code: one quick rounding, the field's blanks in two stores and its text
// in a few more.  It declines (returns false, having written nothing that
// the general path does not overwrite) whatever else it meets.
//
// Both roundings keep 4 to 8 digits: N * 10^k lies in [10^3, 10^8) and
// the table entry for k = count - u exists for every normal single (u from
// -37 to 39).  The 128-bit product X lies in [2^126, 2^128), so its high
// word is at least 2^62 and t, about log2(high / (N * 10^k)), lies between
// 35 and 54: roundInRange's conditions hold.

bool isCommonRequest(const RealFieldSpec& request) {
  // Bitwise, one branch for the whole test: the width and d are both in
  // range when neither offset has a bit above the lowest two.
  const unsigned offsets = static_cast<unsigned>((request.width - 13) | (request.digits - 4));
  return (offsets <= 3) & (((request.exponentDigits & ~2) | (request.scale ^ 1)) == 0);
}

// The field's blanks, then the sign at `start` (the first character of
// the text), which the text's first character overwrites when there is
// no sign.  The text itself follows once the rounding has decided.
void startCommonField(char* out, int width, char* start) {
  constexpr std::uint64_t blanks = 0x2020202020202020u;
  detail::storeChars(out, blanks);
  detail::storeChars(out + width - 8, blanks);
  *start = '-';
}

// Exponential form: d + 6 characters and the sign.
bool editCommonExponential(BinaryValue v, int u, bool negative, int width, int d, char* out) {
  const int length = negative + d + 6;
  if (length > width) return false;
  char* at = out + (width - length);
  startCommonField(out, width, at);
  at += negative;
  QuickRounded r;
  if (!roundInRange(v, u, d + 1, r)) return false;
  writeMantissa(at, r.integer, d);
  writeExponentPair(at + d + 2, r.exponent - 1);
  return true;
}

// Fixed form for u from 0 to d when the quick rounding to d significant
// digits shows that the G decision keeps s = u (see editFixedQuickly).
// The width leaves room for the sign and the d + 1 characters of the body
// (w - 4 >= d + 2), so it never overflows.
bool editCommonFixed(BinaryValue v, int u, bool negative, int width, int d, char* out) {
  const int fixedWidth = width - 4;
  int length = negative + d + 1;
  const bool leadingZero = (u == 0) & (length + 1 <= fixedWidth);
  length += leadingZero;
  char* at = out + (fixedWidth - length);
  startCommonField(out, width, at);
  at += negative;
  *at = '0';  // overwritten by the digits when there is no room for it
  at += leadingZero;
  QuickRounded r;
  if (!roundInRange(v, u, d, r) || r.exponent != u || r.integer + 1 >= detail::pow10Integers[d]) return false;
  writeFixedDigits(r.integer, d, u, at);
  return true;
}

// Declining after the field was started is harmless: the general path
// writes the whole field again.
[[gnu::always_inline]] inline bool editCommonQuickly(float value, const RealFieldSpec& request, char* out) {
  const std::uint32_t bits = std::bit_cast<std::uint32_t>(value);
  const std::uint32_t magnitude = bits & 0x7FFFFFFFu;
  if (magnitude - 0x00800000u >= 0x7F000000u) return false;  // zero, subnormal, infinity, NaN
  const bool negative = (bits >> 31) != 0;
  const BinaryValue v{(magnitude & 0x7FFFFFu) | 0x800000u, static_cast<int>(magnitude >> 23) - 150};
  const int u = decimalExponent(v);
  const int width = request.width, d = request.digits;
  if (static_cast<unsigned>(u) <= static_cast<unsigned>(d)) return editCommonFixed(v, u, negative, width, d, out);
  return u != -1 && editCommonExponential(v, u, negative, width, d, out);
}

// editReal on a field already filled with blanks.
EditStatus editBlankField(float value, const RealFieldSpec& request, char* out) {
  if (request.scale != 1 || request.digits < 0 || request.exponentDigits < 0) return asterisks(out, request.width);
  const std::uint32_t bits = std::bit_cast<std::uint32_t>(value);
  const bool negative = (bits >> 31) != 0;
  const std::uint32_t magnitude = bits & 0x7FFFFFFFu;
  if (magnitude > 0x7F800000u) return writeNaN(request, out);
  if (magnitude == 0x7F800000u) return writeInfinity(negative, request, out);
  if (magnitude == 0) return request.zeroAsFixed ? writeFixedZero(request, out) : writeExponentialZero(request, out);
  const BinaryValue v = decompose(magnitude);
  const int u = decimalExponent(v);
  // Exponential whatever the decision digits are, or else perhaps fixed
  // without them.
  const std::optional<EditStatus> quick = u < -1 || u > request.digits
                                               ? editExponentialQuickly(v, u, negative, request, out)
                                               : editFixedQuickly(v, u, negative, request, out);
  if (quick) return *quick;
  const int s = fixedIntegerDigits(v, u, request);
  if (s < 0) return writeExponential(v, u, negative, request, out);
  return writeFixedValue(v, u, negative, request.digits - s, request, out);
}

// Fills a field with blanks: fixed-size overlapping stores for the
// program's narrow fields rather than a call.
void fillBlanks(char* out, std::int32_t width) {
  static constexpr char blanks[16] = {' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ',
                                      ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' '};
  if (width >= 8 && width <= 16) {
    std::memcpy(out, blanks, 8);
    std::memcpy(out + width - 8, blanks, 8);
  } else if (width > 16 && width <= 32) {
    std::memcpy(out, blanks, 16);
    std::memcpy(out + width - 16, blanks, 16);
  } else {
    std::memset(out, ' ', static_cast<std::size_t>(width));
  }
}

// Out of line, so that the common path needs no registers of its own
// saved.
[[gnu::noinline]] EditStatus editGenerally(float value, const RealFieldSpec& request, char* out) {
  if (request.width < 1) return EditStatus::overflow;
  fillBlanks(out, request.width);
  return editBlankField(value, request, out);
}

}  // namespace

EditStatus editReal(float value, const RealFieldSpec& request, char* out) noexcept {
  if (isCommonRequest(request) && editCommonQuickly(value, request, out)) return EditStatus::ok;
  return editGenerally(value, request, out);
}

EditStatus editInteger(std::int32_t value, std::int32_t width, char* out) noexcept {
  if (width < 1) return EditStatus::overflow;
  const bool negative = value < 0;
  std::uint32_t magnitude = negative ? 0u - static_cast<std::uint32_t>(value) : static_cast<std::uint32_t>(value);
  int digits = 1;
  for (std::uint32_t rest = magnitude / 10; rest != 0; rest /= 10) ++digits;
  const std::int64_t length = digits + negative;
  if (length > width) return asterisks(out, width);
  std::memset(out, ' ', static_cast<std::size_t>(width - length));
  FieldWriter text(out + (width - length));
  if (negative) text.put('-');
  char buffer[10];
  writeDigitsBackward(magnitude, digits, buffer + digits);
  for (int i = 0; i < digits; ++i) text.put(buffer[i]);
  return EditStatus::ok;
}

}  // namespace textio
