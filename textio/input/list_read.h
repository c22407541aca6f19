// The state of one list-directed read of singles and its steps (inside the
// input layer only).  Each step has its own file: list_separators.cpp finds
// the value for an item (separators, null values, the slash, reading across
// lines), list_repeat.cpp takes repeat counts, list_constants.cpp reads the
// constants that can stand for an item, list_complex.cpp complex constants.
#pragma once

#include "textio/internal_only.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

#include "textio/check.h"
#include "textio/input/console_records.h"

namespace textio::input {

// What the input offers for one item.
struct ListValue {
  enum class Kind { null, number, slash };
  Kind kind = Kind::null;
  float number = 0.0f;
};

// One numeric token as collected: its text (without the asterisk of a
// repeat count) and whether an asterisk ended it.
struct ListToken {
  std::string_view text;
  bool repeat = false;
};

// A CR that is not part of the line end is a blank to list-directed input.
constexpr bool isListBlank(char c) noexcept { return c == ' ' || c == '\t' || c == '\r'; }

// One list-directed READ: where it is in the input and what the previous
// values leave for the next one.
class ListReader {
 public:
  explicit ListReader(ConsoleRecords& input) noexcept : input_(input) {}

  // Every READ starts on a new record.
  Condition start() noexcept { return readRecord(); }

  // The value for the next item of the list.
  Condition next(ListValue& value) noexcept;

 private:
  // Separators, null values and the slash (list_separators.cpp).
  Condition findValue(ListValue& value) noexcept;
  bool commaIsSeparator() noexcept;
  Condition skipToData() noexcept;
  Condition readRecord() noexcept;
  char lastNonBlankBefore(std::size_t end) const noexcept;

  // Repeat counts (list_repeat.cpp).
  Condition repeatedValue(std::string_view count, ListValue& value) noexcept;
  Condition valueAfterAsterisk(ListValue& value) noexcept;

  // Constants (list_constants.cpp).
  Condition constant(ListValue& value, bool repeatAllowed) noexcept;
  std::optional<Condition> otherConstant(ListValue& value) noexcept;
  bool startsLogical() const noexcept;
  Condition numericValue(ListValue& value, bool repeatAllowed) noexcept;
  Condition collectToken(ListToken& token) noexcept;
  static Condition convert(std::string_view text, ListValue& value) noexcept;
  Condition characterConstant() noexcept;

  // Complex constants (list_complex.cpp).
  Condition complexConstant(ListValue& value) noexcept;
  Condition imaginaryPartAndClose() noexcept;
  bool skipImaginaryPart() noexcept;

  void skipBlanksInRecord() noexcept {
    while (pos_ < record_.size() && isListBlank(record_[pos_])) ++pos_;
  }
  bool atRecordEnd() const noexcept { return pos_ == record_.size(); }
  char peek() const noexcept {
    ULPX_ASSERT(pos_ < record_.size(), "the read position is on a character of the record");
    return record_[pos_];
  }

  ConsoleRecords& input_;
  std::string_view record_;
  std::size_t pos_ = 0;
  std::int32_t repeatCount_ = 0;  // further items that take repeated_
  ListValue repeated_;
  bool separatorConsumed_ = false;  // the comma after the previous value is taken
  bool newRecord_ = false;          // a record was read since the last item
  bool dataSeen_ = false;           // a non-blank character was met in this READ
  bool boundaryCrossed_ = false;    // this item's scan passed a record end after data
  bool slashSeen_ = false;          // a slash ended the list
  bool inParentheses_ = false;      // inside a complex constant
};

}  // namespace textio::input
