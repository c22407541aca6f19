// Finding the value for each item of a list-directed read: blanks and line
// ends, the comma as separator or null value, the slash, and repeated values.
#include "textio/input/list_read.h"

namespace textio::input {

Condition ListReader::next(ListValue& value) noexcept {
  Condition c = findValue(value);
  newRecord_ = false;
  return c;
}

Condition ListReader::findValue(ListValue& value) noexcept {
  if (repeatCount_ > 0) {
    --repeatCount_;
    value = repeated_;
    return {};
  }
  if (slashSeen_) {
    value.kind = ListValue::Kind::slash;
    return {};
  }
  separatorConsumed_ = false;
  boundaryCrossed_ = false;
  for (;;) {
    if (Condition c = skipToData()) return c;
    dataSeen_ = true;
    if (peek() != ',') return constant(value, true);
    const bool separator = commaIsSeparator();
    ++pos_;
    if (!separator) {
      value.kind = ListValue::Kind::null;
      return {};
    }
  }
}

// Decides whether the comma at the read position separates the previous
// value from this one, or stands for a null value.
bool ListReader::commaIsSeparator() noexcept {
  ULPX_ASSERT(peek() == ',', "the read position is on a comma");
  if (newRecord_) {
    newRecord_ = false;
    // The comma that opens a line can only belong to the value that ended
    // the line before.
    return boundaryCrossed_ && !separatorConsumed_;
  }
  // The comma directly before, or with only blanks between, already
  // separated; this one is a null value.
  if (separatorConsumed_ || lastNonBlankBefore(pos_) == ',') return false;
  separatorConsumed_ = true;
  return true;
}

// Skips blanks and line ends up to the next character of data.
Condition ListReader::skipToData() noexcept {
  for (;;) {
    skipBlanksInRecord();
    if (!atRecordEnd()) return {};
    if (dataSeen_) {
      boundaryCrossed_ = true;
      if (!separatorConsumed_ && lastNonBlankBefore(record_.size()) == ',') separatorConsumed_ = true;
    }
    if (Condition c = readRecord()) return c;
  }
}

Condition ListReader::readRecord() noexcept {
  pos_ = 0;
  record_ = {};
  if (Condition c = input_.nextRecord(record_)) return c;
  newRecord_ = true;
  return {};
}

// The last character before `end` in the current record that is not a
// blank, or NUL when there is none.
char ListReader::lastNonBlankBefore(std::size_t end) const noexcept {
  ULPX_ASSERT(end <= record_.size(), "the end lies within the record");
  while (end > 0 && isListBlank(record_[end - 1])) --end;
  return end > 0 ? record_[end - 1] : '\0';
}

}  // namespace textio::input
