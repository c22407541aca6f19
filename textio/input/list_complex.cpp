// Complex constants in list-directed input: the real part is the item's
// value; the imaginary part is only checked for its shape.
#include <algorithm>

#include "textio/char_class.h"
#include "textio/input/list_read.h"

namespace textio::input {
namespace {

// True for a non-empty leading part of INFINITY or NAN in any case.
bool isSpecialWordPrefix(std::string_view word) noexcept {
  for (std::string_view full : {std::string_view("INFINITY"), std::string_view("NAN")}) {
    if (word.empty() || word.size() > full.size()) continue;
    if (std::equal(word.begin(), word.end(), full.begin(), [](char a, char b) { return upper(a) == b; }))
      return true;
  }
  return false;
}

}  // namespace

// After the parenthesis the first character is looked at as for any item: a
// slash ends the list, a quote or a logical constant cannot be taken, and
// anything else is the real part's numeric token.
Condition ListReader::complexConstant(ListValue& value) noexcept {
  ULPX_ASSERT(peek() == '(', "a complex constant opens with a parenthesis");
  ++pos_;
  inParentheses_ = true;
  if (Condition c = skipToData()) return c;
  // The real part cannot be null, and a count cannot repeat a part.
  if (peek() == ',') return inputCondition(message::listSyntaxError);
  if (std::optional<Condition> c = otherConstant(value)) return *c;
  ListToken real;
  if (Condition c = collectToken(real)) return c;
  if (real.repeat) return inputCondition(message::listSyntaxError);
  // Converted now, because reading further lines replaces the text; a bad
  // shape of what follows is still the error reported first.
  ListValue converted;
  const Condition conversion = convert(real.text, converted);
  if (Condition c = imaginaryPartAndClose()) return c;
  inParentheses_ = false;
  if (conversion) return conversion;
  value = converted;
  return {};
}

// A line may end before or after the comma, not inside the imaginary part
// or before the closing parenthesis.
Condition ListReader::imaginaryPartAndClose() noexcept {
  if (Condition c = skipToData()) return c;
  if (peek() != ',') return inputCondition(message::listSyntaxError);
  ++pos_;
  if (Condition c = skipToData()) return c;
  if (!skipImaginaryPart()) return inputCondition(message::listSyntaxError);
  skipBlanksInRecord();
  if (atRecordEnd() || peek() != ')') return inputCondition(message::listSyntaxError);
  ++pos_;
  return {};
}

// An optional sign, then digits with an optional point, further digits and
// an unsigned exponent, or a leading part of INFINITY or NAN.
bool ListReader::skipImaginaryPart() noexcept {
  std::size_t i = pos_;
  const std::size_t size = record_.size();
  const auto skipDigits = [&] {
    const std::size_t from = i;
    while (i < size && isDigit(record_[i])) ++i;
    return i > from;
  };
  if (i < size && (record_[i] == '+' || record_[i] == '-')) ++i;
  if (skipDigits()) {
    if (i < size && record_[i] == '.') {
      ++i;
      skipDigits();
    }
    if (i < size && isExponentLetter(record_[i])) {
      ++i;
      if (!skipDigits()) return false;
    }
  } else {
    const std::size_t from = i;
    while (i < size && isLetter(record_[i])) ++i;
    if (!isSpecialWordPrefix(record_.substr(from, i - from))) return false;
  }
  pos_ = i;
  return true;
}

}  // namespace textio::input
