// Repeat counts of list-directed input: the count before the asterisk, and
// what follows it (null values or the constant to repeat).
#include <algorithm>
#include <limits>
#include <optional>

#include "textio/char_class.h"
#include "textio/input/list_read.h"

namespace textio::input {
namespace {

// An optional sign and decimal digits that fit 32 bits.
std::optional<std::int32_t> parseRepeatCount(std::string_view text) noexcept {
  const bool negative = !text.empty() && text.front() == '-';
  if (!text.empty() && (text.front() == '+' || text.front() == '-')) text.remove_prefix(1);
  if (text.empty()) return std::nullopt;
  const std::int64_t limit = negative ? -std::int64_t{std::numeric_limits<std::int32_t>::min()}
                                      : std::int64_t{std::numeric_limits<std::int32_t>::max()};
  std::int64_t value = 0;
  for (char c : text) {
    if (!isDigit(c)) return std::nullopt;
    value = value * 10 + (c - '0');
    if (value > limit) return std::nullopt;
  }
  return static_cast<std::int32_t>(negative ? -value : value);
}

}  // namespace

// `count` is the token before the asterisk, which has been taken.  This item
// gets the value; count - 1 further items get it too (at least this one).
Condition ListReader::repeatedValue(std::string_view count, ListValue& value) noexcept {
  const std::optional<std::int32_t> parsed = parseRepeatCount(count);
  if (!parsed) return inputCondition(message::conversionError);
  if (Condition c = valueAfterAsterisk(value)) return c;
  repeated_ = value;
  repeatCount_ = std::max<std::int32_t>(*parsed, 1) - 1;
  return {};
}

// What follows the asterisk: nothing, one separating character (r null
// values), or the constant to repeat, which cannot have a count of its own.
Condition ListReader::valueAfterAsterisk(ListValue& value) noexcept {
  if (atRecordEnd()) {
    value.kind = ListValue::Kind::null;
    return {};
  }
  if (isListBlank(peek()) || peek() == ',') {
    ++pos_;
    value.kind = ListValue::Kind::null;
    return {};
  }
  return constant(value, false);
}

}  // namespace textio::input
