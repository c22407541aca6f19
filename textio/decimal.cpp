// Decimal text to single: the exact value of the digits scaled and rounded once, with ties to even.
#include "textio/decimal.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>

#include "textio/binary32.h"
#include "textio/char_class.h"
#include "textio/wide_uint.h"

namespace textio {
namespace {

// 1024 bits: about 1.6 times the largest operand the conversion forms.
using WideUnsigned = WideUint<16>;

// How many significant digits take part in the exact rounding; the rest only
// tell whether something non-zero was dropped ("sticky").
//
// Why this is exact: rounding to nearest depends only on where the value lies
// relative to the midpoints between neighbouring singles (including the one
// between 0 and the smallest subnormal, and the one between the largest
// single and 2^128, which decide underflow and overflow).  Every such
// midpoint is m * 2^j with m < 2^25 and j >= -150.  For j >= 0 it is an
// integer below 2^128 < 10^39; for j < 0 it equals m * 5^-j / 10^-j, and
// m * 5^-j < 2^25 * 5^150 < 10^113.  So every midpoint has at most 113
// significant decimal digits.  Let V be the exact value and T its first
// keptDigits (>= 113) significant digits; T and V lie in the same decade and
// T <= V < T + u, u being the unit of T's last kept digit.  A midpoint of that
// decade is a multiple of u, so none lies strictly between T and T + u: V
// rounds like T when nothing non-zero was dropped, and like "just above T"
// otherwise.  Midpoints of other decades are below T or above V anyway.
constexpr int keptDigits = 120;

// Exponents with more digits than this (after leading zeros) are out of
// range whatever the significand.
constexpr int maxExponentDigits = 6;

// Decimal exponent limits e (value in [10^(e-1), 10^e)) outside which the
// result is known without computing: 10^39 is above every value that rounds
// to a finite single, 10^-46 below half the smallest subnormal.
constexpr std::int64_t largestDecimalExponent = 39;
constexpr std::int64_t smallestDecimalExponent = -45;

using binary32::infinityBits;
constexpr std::uint32_t signBit = binary32::signMask;
constexpr std::uint32_t negativeNanBits = binary32::negativeQuietNaN;
constexpr std::uint32_t positiveNanBits = binary32::positiveQuietNaN;

enum class TokenKind { number, infinity, notANumber };

// What the grammar found in a token.
struct DecimalText {
  TokenKind kind = TokenKind::number;
  bool negative = false;
  bool plusSign = false;
  std::array<std::uint8_t, keptDigits> digits{};  // first significant digits
  int digitsKept = 0;
  std::int64_t significantDigits = 0;  // from the first non-zero digit on
  std::int64_t fractionDigits = 0;     // written after the point
  bool droppedNonZero = false;
  std::int64_t exponent = 0;  // written exponent, when in range
  bool exponentOutOfRange = false;
  bool exponentNegative = false;
};

class Cursor {
 public:
  explicit Cursor(std::string_view text) noexcept : text_(text) {}
  bool atEnd() const noexcept { return pos_ == text_.size(); }
  char peek() const noexcept { return atEnd() ? '\0' : text_[pos_]; }
  void advance() noexcept { ++pos_; }
  bool take(char c) noexcept {
    if (atEnd() || text_[pos_] != c) return false;
    ++pos_;
    return true;
  }
  bool peekDigit() const noexcept { return !atEnd() && isDigit(text_[pos_]); }
  std::string_view rest() const noexcept { return text_.substr(pos_); }

 private:
  std::string_view text_;
  std::size_t pos_ = 0;
};

bool equalsIgnoringCase(std::string_view text, std::string_view upperWord) noexcept {
  return text.size() == upperWord.size() &&
         std::equal(text.begin(), text.end(), upperWord.begin(),
                    [](char a, char b) { return upper(a) == b; });
}

void scanSign(Cursor& cursor, DecimalText& text) noexcept {
  if (cursor.take('+')) {
    text.plusSign = true;
  } else if (cursor.take('-')) {
    text.negative = true;
  }
}

// The whole rest of the token must be one of the special words.
bool scanSpecialWord(std::string_view rest, DecimalText& text) noexcept {
  if (equalsIgnoringCase(rest, "INF") || equalsIgnoringCase(rest, "INFINITY")) {
    text.kind = TokenKind::infinity;
    return true;
  }
  if (equalsIgnoringCase(rest, "NAN")) {
    text.kind = TokenKind::notANumber;
    return true;
  }
  return false;
}

void addSignificandDigit(int digit, DecimalText& text) noexcept {
  if (digit == 0 && text.significantDigits == 0) return;  // leading zero
  ++text.significantDigits;
  if (text.digitsKept < keptDigits) {
    text.digits[static_cast<std::size_t>(text.digitsKept++)] = static_cast<std::uint8_t>(digit);
  } else if (digit != 0) {
    text.droppedNonZero = true;
  }
}

// Digits with at most one point; at least one digit.
bool scanSignificand(Cursor& cursor, DecimalText& text) noexcept {
  bool anyDigit = false;
  bool afterPoint = false;
  for (;;) {
    if (cursor.peekDigit()) {
      addSignificandDigit(cursor.peek() - '0', text);
      if (afterPoint) ++text.fractionDigits;
      anyDigit = true;
      cursor.advance();
    } else if (!afterPoint && cursor.take('.')) {
      afterPoint = true;
    } else {
      return anyDigit;
    }
  }
}

// Exponent digits: leading zeros ignored, more than maxExponentDigits of the
// rest is out of range.  Returns false when there is no digit at all.
bool scanExponentDigits(Cursor& cursor, bool negative, DecimalText& text) noexcept {
  if (!cursor.peekDigit()) return false;
  while (cursor.take('0')) {
  }
  std::int64_t value = 0;
  int count = 0;
  for (; cursor.peekDigit(); cursor.advance()) {
    if (++count <= maxExponentDigits) value = value * 10 + (cursor.peek() - '0');
  }
  text.exponentOutOfRange = count > maxExponentDigits;
  text.exponentNegative = negative;
  text.exponent = negative ? -value : value;
  return true;
}

// Either a letter with an optional signed digit string (a bare letter means
// exponent 0), or a sign followed by digits.  A sign needs digits after it.
bool scanExponent(Cursor& cursor, DecimalText& text) noexcept {
  const bool letter = isExponentLetter(cursor.peek());
  if (letter) cursor.advance();
  const bool minus = cursor.peek() == '-';
  const bool sign = minus || cursor.peek() == '+';
  if (sign) {
    cursor.advance();
  } else if (!letter || !cursor.peekDigit()) {
    return true;  // no exponent, or a bare letter
  }
  return scanExponentDigits(cursor, minus, text);
}

// Applies the grammar to the whole token; false when it does not fit.
bool scanToken(std::string_view token, DecimalText& text) noexcept {
  Cursor cursor(token);
  scanSign(cursor, text);
  if (scanSpecialWord(cursor.rest(), text)) return true;
  return scanSignificand(cursor, text) && scanExponent(cursor, text) && cursor.atEnd();
}

// floor(numerator / denominator) when it is below 2^quotientBits, and whether
// a remainder was left.
struct Quotient {
  std::uint64_t value = 0;
  bool inexact = false;
};

Quotient divide(WideUnsigned numerator, WideUnsigned denominator, int quotientBits) noexcept {
  Quotient result;
  denominator.shiftLeft(quotientBits - 1);
  for (int bit = quotientBits - 1; bit >= 0; --bit) {
    if (compare(numerator, denominator) >= 0) {
      numerator.subtract(denominator);
      result.value |= std::uint64_t{1} << bit;
    }
    denominator.shiftRight(1);
  }
  result.inexact = !numerator.isZero();
  return result;
}

WideUnsigned keptDigitsAsInteger(const DecimalText& text) noexcept {
  WideUnsigned integer;
  for (int i = 0; i < text.digitsKept; ++i) integer.multiplyAdd(10, text.digits[static_cast<std::size_t>(i)]);
  return integer;
}

// Bit pattern of the magnitude digits * 10^scale rounded to nearest, ties to
// even, with gradual underflow; at least infinityBits means overflow.
//
// The value is scaled by 2^-q so that its integer part has 25 or 26 bits (24
// for the significand, one rounding bit, perhaps one more), or q is held at
// -150 so that the last significand bit weighs 2^-149, the smallest
// subnormal.  Everything is integer arithmetic: no processor mode (flush to
// zero, rounding direction) can affect the result.
std::uint32_t roundedMagnitude(const DecimalText& text, int scale) noexcept {
  WideUnsigned numerator = keptDigitsAsInteger(text);
  WideUnsigned denominator = WideUnsigned::of(1);
  if (scale >= 0) {
    numerator.multiplyByPowerOfTen(scale);
  } else {
    denominator.multiplyByPowerOfTen(-scale);
  }
  const int binaryMagnitude = numerator.bitLength() - denominator.bitLength();
  int q = std::max(binaryMagnitude - 25, binary32::minLastBitExponent - 1);
  if (q < 0) {
    numerator.shiftLeft(-q);
  } else {
    denominator.shiftLeft(q);
  }
  Quotient quotient = divide(numerator, denominator, 26);
  bool sticky = quotient.inexact || text.droppedNonZero;
  if (quotient.value >= (std::uint64_t{1} << 25)) {
    sticky = sticky || (quotient.value & 1) != 0;
    quotient.value >>= 1;
    ++q;
  }
  std::uint64_t significand = quotient.value >> 1;
  const bool roundBit = (quotient.value & 1) != 0;
  if (roundBit && (sticky || (significand & 1) != 0)) ++significand;
  // The weight of the significand's last bit is 2^(q+1) >= 2^-149.  Adding
  // the significand (with its leading bit) to the shifted exponent gives the
  // biased exponent and fraction at once, also for subnormals and when
  // rounding carried into the next binade.
  const std::uint64_t bits =
      (static_cast<std::uint64_t>(q + 1 - binary32::minLastBitExponent) << binary32::fractionBits) + significand;
  return static_cast<std::uint32_t>(std::min<std::uint64_t>(bits, infinityBits));
}

std::optional<float> fromBits(std::uint32_t bits) noexcept { return binary32::singleOf(bits); }

std::optional<float> convertNumber(const DecimalText& text) noexcept {
  const std::uint32_t sign = text.negative ? signBit : 0;
  if (text.significantDigits == 0) return fromBits(sign);
  if (text.exponentOutOfRange) return text.exponentNegative ? fromBits(sign) : std::nullopt;
  const std::int64_t decimalExponent = text.exponent - text.fractionDigits + text.significantDigits;
  if (decimalExponent > largestDecimalExponent) return std::nullopt;
  if (decimalExponent < smallestDecimalExponent) return fromBits(sign);
  const int scale = static_cast<int>(decimalExponent - text.digitsKept);
  const std::uint32_t magnitude = roundedMagnitude(text, scale);
  if (magnitude >= infinityBits) return std::nullopt;
  return fromBits(sign | magnitude);
}

}  // namespace

std::optional<float> decimalToSingle(std::string_view token) noexcept {
  DecimalText text;
  if (!scanToken(token, text)) return std::nullopt;
  switch (text.kind) {
    case TokenKind::infinity:
      return fromBits(infinityBits | (text.negative ? signBit : 0));
    case TokenKind::notANumber:
      return fromBits(text.plusSign ? positiveNanBits : negativeNanBits);
    case TokenKind::number:
      break;
  }
  return convertNumber(text);
}

}  // namespace textio
