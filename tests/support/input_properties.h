// The properties of console input that the fuzz target checks on every
// input and the default test run checks on the kept ones: the bytes are the
// whole console input; a
// list-directed read of three singles comes first, then character reads up
// to the end of input, once with single-byte and once with whole-line
// requests; and the bytes go to the decimal converter as one token.
#pragma once

#include <unistd.h>

#include <array>
#include <bit>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "tests/support/input_feed.h"
#include "textio/decimal.h"
#include "textio/testing/console_input.h"
#include "textio/input.h"

namespace ulpxtest {

// A record as the record source must deliver it, and the offset just after
// its line end.
struct ModelRecord {
  std::string text;
  std::size_t end;
};

// Lines end at LF; one CR before the LF goes with it; a last line without
// LF is a record too.
inline std::vector<ModelRecord> modelRecords(std::string_view bytes) {
  std::vector<ModelRecord> records;
  std::size_t start = 0;
  while (start < bytes.size()) {
    std::size_t lf = bytes.find('\n', start);
    const std::size_t end = lf == std::string_view::npos ? bytes.size() : lf + 1;
    std::size_t length = (lf == std::string_view::npos ? bytes.size() : lf) - start;
    if (length > 0 && bytes[start + length - 1] == '\r') --length;
    records.push_back({std::string(bytes.substr(start, length)), end});
    start = end;
  }
  return records;
}

// The field shapes that the character reads cycle through: the file name,
// the reply, a field wider and one narrower than its target.
struct Shape {
  std::size_t length;
  std::size_t width;
};
inline constexpr std::array<Shape, 4> shapes = {{{260, 260}, {1, 1}, {5, 8}, {8, 5}}};

inline std::string modelField(const std::string& record, Shape shape) {
  std::string field = record.substr(0, shape.width);
  field.resize(shape.width, ' ');
  if (shape.width >= shape.length) return field.substr(shape.width - shape.length);
  field.resize(shape.length, ' ');
  return field;
}

// What one pass over the input produced.
struct Outcome {
  int listMessage = 0;
  std::array<std::uint32_t, 3> targets{};
  std::vector<std::string> fields;  // the character reads after the list
};

inline constexpr std::array<std::uint32_t, 3> sentinels = {0x4B3C614Eu, 0xC5A11A11u, 0x3A5A5A5Au};

inline bool possibleListMessage(int message) {
  return message == 0 || message == 24 || message == 59 || message == 64;
}

// One pass in the given mode; returns "" or the property that failed.
inline std::string runPass(ConsoleFeed& feed, std::string_view bytes, textio::ConsoleReadMode mode,
                           Outcome& outcome) {
  const std::vector<ModelRecord> records = modelRecords(bytes);
  feed.load(bytes, mode);
  std::array<float, 3> values;
  for (std::size_t i = 0; i < 3; ++i) values[i] = std::bit_cast<float>(sentinels[i]);
  float* const targets[3] = {&values[0], &values[1], &values[2]};
  const textio::Condition list = textio::readSingles(targets, 3);
  const off_t afterList = ::lseek(feed.fd(), 0, SEEK_CUR);
  outcome.listMessage = list.message;
  for (std::size_t i = 0; i < 3; ++i) outcome.targets[i] = std::bit_cast<std::uint32_t>(values[i]);
  if (!possibleListMessage(list.message)) return "list-directed read gave message " + std::to_string(list.message);
  if (list.message != 0 && (list.unit != -4 || list.osError != 0)) return "list-directed condition on the wrong unit";

  for (std::size_t read = 0;; ++read) {
    if (read > records.size()) return "more character reads succeeded than there are records";
    const Shape shape = shapes[read % shapes.size()];
    std::string field(shape.length, '#');
    const textio::Condition c = textio::readCharacter(field.data(), shape.length, shape.width);
    if (c.message == 24 && c.unit == -4 && c.osError == 0) break;
    if (c.message != 0) return "character read gave message " + std::to_string(c.message);
    outcome.fields.push_back(field);
  }
  // The character reads must have taken exactly the records that the list
  // left, and in single-byte mode the list must have stopped at the line
  // end of its last record.
  const std::size_t left = outcome.fields.size();
  if (left > records.size() || (list.message != 24 && left == records.size()) ||
      (list.message == 24 && left != 0))
    return "the list-directed read took a wrong number of records";
  const std::size_t first = records.size() - left;
  for (std::size_t j = 0; j < left; ++j) {
    if (outcome.fields[j] != modelField(records[first + j].text, shapes[j % shapes.size()]))
      return "character read " + std::to_string(j) + " differs from its record";
  }
  if (mode == textio::ConsoleReadMode::singleBytes) {
    const std::size_t expectedOffset = first == 0 ? 0 : records[first - 1].end;
    if (afterList < 0 || static_cast<std::size_t>(afterList) != expectedOffset)
      return "the list-directed read took bytes past the line end of its last record";
  }
  return "";
}

// Returns "" when every property holds, else the first one that failed.
inline std::string checkConsoleInput(std::string_view bytes) {
  static ConsoleFeed feed;
  Outcome bytewise;
  Outcome linewise;
  std::string problem = runPass(feed, bytes, textio::ConsoleReadMode::singleBytes, bytewise);
  if (problem.empty()) problem = runPass(feed, bytes, textio::ConsoleReadMode::wholeLines, linewise);
  if (problem.empty() && (bytewise.listMessage != linewise.listMessage || bytewise.targets != linewise.targets ||
                          bytewise.fields != linewise.fields))
    problem = "single-byte and whole-line requests read differently";
  textio::resetConsoleInput();

  const std::optional<float> direct = textio::decimalToSingle(bytes);
  const std::optional<float> again = textio::decimalToSingle(bytes);
  const bool repeatable = direct.has_value() == again.has_value() &&
                          (!direct || std::bit_cast<std::uint32_t>(*direct) == std::bit_cast<std::uint32_t>(*again));
  if (problem.empty() && !repeatable) problem = "decimal conversion is not repeatable";
  return problem;
}

}  // namespace ulpxtest
