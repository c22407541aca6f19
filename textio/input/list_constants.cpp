// The constants that can stand for an item of a list-directed read: numeric
// tokens and their syntax, and the character and logical constants that a
// single cannot take.
#include <optional>

#include "textio/char_class.h"
#include "textio/decimal.h"
#include "textio/input/list_read.h"

namespace textio::input {
namespace {

constexpr bool isSign(char c) noexcept { return c == '+' || c == '-'; }
constexpr bool isLogicalLetter(char c) noexcept { return upper(c) == 'T' || upper(c) == 'F'; }
constexpr bool isWordLetter(char c) noexcept { return upper(c) == 'I' || upper(c) == 'N'; }
constexpr bool endsWord(char c) noexcept { return isListBlank(c) || c == ',' || c == '/' || c == ')'; }

}  // namespace

// A value that does not begin with a comma (repeatAllowed is false for the
// constant after a repeat count).
Condition ListReader::constant(ListValue& value, bool repeatAllowed) noexcept {
  ULPX_ASSERT(peek() != ',', "a constant does not begin with a comma");
  if (std::optional<Condition> c = otherConstant(value)) return *c;
  return numericValue(value, repeatAllowed);
}

// The first characters that do not begin a numeric token: a slash ends the
// list, a parenthesis opens or closes a complex constant, a quote or a
// logical constant is a value that a single cannot take.  Returns nothing
// when a numeric token begins at the read position.
std::optional<Condition> ListReader::otherConstant(ListValue& value) noexcept {
  switch (peek()) {
    case '/':
      ++pos_;
      slashSeen_ = true;
      value.kind = ListValue::Kind::slash;
      return Condition{};
    case '\'':
    case '"':
      return characterConstant();
    case '(':
      if (inParentheses_) return inputCondition(message::listSyntaxError);
      return complexConstant(value);
    case ')':
      return inputCondition(message::listSyntaxError);
    default:
      break;
  }
  if (startsLogical()) return inputCondition(message::conversionError);
  return std::nullopt;
}

bool ListReader::startsLogical() const noexcept {
  if (isLogicalLetter(peek())) return true;
  return peek() == '.' && pos_ + 1 < record_.size() && isLogicalLetter(record_[pos_ + 1]);
}

Condition ListReader::numericValue(ListValue& value, bool repeatAllowed) noexcept {
  ListToken token;
  if (Condition c = collectToken(token)) return c;
  if (!token.repeat) return convert(token.text, value);
  if (!repeatAllowed) return inputCondition(message::listSyntaxError);
  return repeatedValue(token.text, value);
}

// Collects a numeric token, checking each character as it comes.
Condition ListReader::collectToken(ListToken& token) noexcept {
  const std::size_t start = pos_;
  bool word = false;
  bool signPending = false;     // a sign with no digit after it yet
  bool digitSinceSign = false;  // a digit since the token start or the last sign
  bool anyDigit = false;
  bool pointSeen = false;
  bool exponentSeen = false;
  for (; pos_ < record_.size(); ++pos_) {
    const char c = record_[pos_];
    if (endsWord(c)) break;
    if (word) continue;  // the rest of an I/N word is taken as it stands
    if (c == '*') {
      if (pos_ == start) return inputCondition(message::listSyntaxError);
      token.repeat = true;
      break;
    }
    if (isDigit(c)) {
      signPending = false;
      digitSinceSign = anyDigit = true;
    } else if (isSign(c)) {
      if (signPending) return inputCondition(message::listSyntaxError);
      signPending = true;
      digitSinceSign = false;
    } else if (c == '.') {
      if (pointSeen) return inputCondition(message::listSyntaxError);
      pointSeen = true;
    } else if (isExponentLetter(c)) {
      if (exponentSeen || !digitSinceSign) return inputCondition(message::listSyntaxError);
      exponentSeen = true;
    } else if (isWordLetter(c) && (pos_ == start || (pos_ == start + 1 && isSign(record_[start])))) {
      word = true;
    } else {
      return inputCondition(message::listSyntaxError);
    }
  }
  token.text = record_.substr(start, pos_ - start);
  if (token.repeat) ++pos_;
  if (!word && (signPending || !anyDigit)) return inputCondition(message::listSyntaxError);
  return {};
}

Condition ListReader::convert(std::string_view text, ListValue& value) noexcept {
  const std::optional<float> converted = decimalToSingle(text);
  if (!converted) return inputCondition(message::conversionError);
  value.kind = ListValue::Kind::number;
  value.number = *converted;
  return {};
}

// A character constant cannot be assigned to a single; it is still read to
// its closing quote first, across lines if need be.  A doubled quote stands
// for the quote itself.
Condition ListReader::characterConstant() noexcept {
  const char quote = peek();
  ULPX_ASSERT(quote == '\'' || quote == '"', "a character constant opens with a quote");
  ++pos_;
  for (;;) {
    const std::size_t at = record_.find(quote, pos_);
    if (at == std::string_view::npos) {
      Condition c = readRecord();
      if (c.message == message::endOfFile) return inputCondition(message::listSyntaxError, c.osError);
      if (c) return c;
      continue;
    }
    if (at + 1 < record_.size() && record_[at + 1] == quote) {
      pos_ = at + 2;
      continue;
    }
    pos_ = at + 1;
    return inputCondition(message::conversionError);
  }
}

}  // namespace textio::input
