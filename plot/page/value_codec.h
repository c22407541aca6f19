// The compact form of the values' own lines: each line cut into three
// fields, each field written as a change from the same field of the value
// before, so that the page can give back every line exactly as the file
// holds it without knowing how its numbers were printed.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "plot/page/byte_writer.h"
#include "plot/results_reader.h"

namespace plot::page {

// Columns where a line is cut: [0, 17) the name and the number, [17, 35)
// the fraction, [35, end) exponent and ULP, or verdict and difference.
constexpr std::size_t fractionColumn = 17, restColumn = 35;
constexpr int fieldsPerLine = 3;
constexpr int linesPerValue = 1 + probeCount;
constexpr int fieldSlots = fieldsPerLine * linesPerValue;

// How a field is written.  The number fields (the first two of a line):
// the same change of their digits as last time, a new change, the text
// itself, or unchanged.  The rest fields: unchanged, an entry of the
// dictionary, or the text itself.
enum FieldOp : std::uint8_t { sameChange = 0, newChange = 1, literal = 2, unchanged = 3 };
enum RestOp : std::uint8_t { sameRest = 0, dictionaryRest = 1, literalRest = 2 };

// The flags byte that opens every value.
constexpr std::uint8_t hasX3Flag = 1, lineStepFollowsFlag = 2, allOpsZeroFlag = 4;

// The texts of the rest fields, shared by the whole page; each text once.
class RestDictionary {
 public:
  static constexpr std::size_t maxEntries = 65536;
  static constexpr std::size_t maxBytes = 1 << 20;

  // The entry of `text`, added if there is room; -1 when there is none.
  std::int64_t entryOf(std::string_view text);
  void write(ByteWriter& out) const;
  std::size_t size() const { return entries_.size(); }
  std::size_t bytes() const { return bytes_; }

 private:
  // Looked up by the line's own text, without a string made for it.
  struct TextHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view text) const noexcept { return std::hash<std::string_view>{}(text); }
  };
  std::unordered_map<std::string, std::int64_t, TextHash, std::equal_to<>> index_;
  std::vector<std::string> entries_;
  std::size_t bytes_ = 0;
};

// Writes the lines of consecutive values; a chunk starts afresh, so that
// the page can read any chunk without the ones before it.
class ValueLinesEncoder {
 public:
  void startChunk(std::int64_t firstLine);
  void encode(const ValueBlock& block, RestDictionary& dictionary, ByteWriter& out);

 private:
  struct Slot {
    std::string text;
    std::int64_t digits = 0;  // digitsOf(text): -1 for more than 15 digits
    std::int64_t change = 0;
  };
  std::uint8_t numberOp(Slot& slot, std::string_view text, ByteWriter& payload);
  std::uint8_t restOp(Slot& slot, std::string_view text, RestDictionary& dictionary,
                      ByteWriter& payload);

  std::array<Slot, fieldSlots> slots_;
  ByteWriter payload_;  // the value's field texts and changes, reused
  std::int64_t line_ = 0, lineStep_ = 0;
};

// The digits of `text` read as one number, when `text` has the shape of
// `previous` (same length, same characters where either has no digit);
// -1 otherwise (also for more than 15 digits).  Exposed for the tests.
std::int64_t digitsIfSameShape(std::string_view text, std::string_view previous);
std::int64_t digitsOf(std::string_view text);

}  // namespace plot::page
