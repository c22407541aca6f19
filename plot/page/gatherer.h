// What the interactive page holds of a results file, gathered while the
// file streams by: per range its counts, a bounded summary in bins of equal
// size, and for the values up to the detail budget each value's verdicts,
// ULP level and own lines.
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "plot/collector.h"
#include "plot/page/byte_writer.h"
#include "plot/page/value_codec.h"
#include "plot/results_reader.h"

namespace plot::page {

// A number as a results file prints it, at most 14 characters, kept in
// place: the bins keep two ends each, and a heap block for every one of
// them would grow the writer's memory by megabytes.
class ShortText {
 public:
  static constexpr std::size_t capacity = 16;
  void assign(std::string_view s) {
    size_ = static_cast<std::uint8_t>(std::min(s.size(), capacity));
    std::copy_n(s.data(), size_, chars_.data());
  }
  std::string_view view() const { return {chars_.data(), size_}; }

 private:
  std::array<char, capacity> chars_{};
  std::uint8_t size_ = 0;
};

// One end of a bin: x and fraction(x) as the file prints them, and the
// exponent, so that the page can name the value and compare it exactly.
struct BinEnd {
  ShortText x, fraction;
  int exponent = 0;

  void set(const ValueBlock& block);
};

// The summary of `size` consecutive values (the last bin of a range may
// hold fewer).
struct Bin {
  std::uint64_t values = 0;
  // Per probe the count of its three possible verdicts: x1 and x2 greater,
  // equal, less; x3 greater, equal, not written.
  std::array<std::uint64_t, 3 * probeCount> counts{};
  int firstLevel = 0, lastLevel = 0, minLevel = 0, maxLevel = 0;
  int minExponent = 0, maxExponent = 0;
  std::int64_t firstLine = 0;  // the line of its first value
  BinEnd first, last;          // its first and its last value

  static Bin of(const ValueBlock& block);
  void add(const ValueBlock& block);
  void append(const Bin& next);
};

// fraction(x) on a value line, as printed, without blanks around it.
std::string_view fractionText(const ValueBlock& block);

// The values of a range whose lines the page carries: a prefix of it.
struct RangeDetail {
  std::uint64_t values = 0;
  ByteWriter verdicts;  // a byte a value: x1 | x2 << 2 | x3 << 4
  ByteWriter steps;     // where the ULP level or the exponent changes
  // The encoded lines, in chunks: where they lie in the page's stream of
  // lines (LinesSink), which holds every range's lines one after another.
  std::uint64_t linesStart = 0, linesLength = 0;
  std::vector<std::uint64_t> chunkStarts;  // byte offsets from linesStart
  std::vector<std::int64_t> chunkLines;    // line of each chunk's first value
  std::uint64_t lastStepIndex = 0;
  int lastLevel = 0, lastExponent = 0;
};

// Where the page finds a value in the results file itself: the byte and
// line where its block starts, and the fingerprint of its value line.
struct Mark {
  std::uint64_t offset = 0;
  std::int64_t line = 0;
  std::uint32_t fingerprint = 0;
};

struct PageRange {
  std::int64_t startLine = 0;
  // A mark every markSpacing values from the first; endOffset and endLine
  // close the last block.
  std::uint64_t markSpacing = 1;
  std::vector<Mark> marks;
  std::uint64_t endOffset = 0;
  std::int64_t endLine = 0;
  VerdictCounts counts;
  std::string firstX, lastX;
  std::uint64_t binSize = 1;
  std::vector<Bin> bins;
  RangeDetail detail;
  // Where the detail stops inside the range: the values after its last
  // one up to the end of the bin that holds it, so that the page can name
  // the first value without lines and count that stretch exactly.
  bool hasEdge = false;
  Bin edge;

  std::uint64_t edgeEnd() const { return (detail.values / binSize + 1) * binSize; }
};

// Values whose lines are kept in one independently readable chunk.
constexpr std::uint64_t valuesPerChunk = 1024;
// Bins kept over all ranges before a range's bins are joined in pairs.
constexpr std::size_t maxBins = 32768;
// Bytes of detail (verdicts, ULP steps and encoded lines) over the page.
constexpr std::size_t detailBudget = 10u << 20;
// Marks kept over all ranges before a range gives up every other one: at
// about 10 bytes each they add at most 1.8 MB to the page.
constexpr std::size_t maxMarks = 131072;

// Where the encoded lines go as they are made, so that the writer need not
// hold them.
class LinesSink {
 public:
  virtual ~LinesSink() = default;
  virtual void linesMade(std::string_view bytes) = 0;
};

class PageGatherer final : public ResultsSink {
 public:
  // Without a sink the lines are held, for heldLines().
  explicit PageGatherer(std::size_t budget = detailBudget, LinesSink* lines = nullptr)
      : budget_(budget), linesOut_(lines) {}

  void rangeStarted(std::int64_t line) override;
  void valueRead(const ValueBlock& block) override;

  // The drawn ranges; the ones after them are only counted.
  const std::vector<PageRange>& ranges() const { return ranges_; }
  std::uint64_t rangeCount() const { return ranges_.size() + undrawnRanges_; }
  std::uint64_t valueCount() const { return drawnValues_ + undrawnValues_; }
  const RestDictionary& dictionary() const { return dictionary_; }
  std::size_t budget() const { return budget_; }
  // False once a value did not fit the budget: from it on, summary only.
  bool detailComplete() const { return !detailStopped_; }
  // Every range's encoded lines, when no sink took them.
  const std::string& heldLines() const { return heldLines_.bytes(); }

 private:
  void addMark(PageRange& range, const ValueBlock& block, std::uint64_t index);
  void addToEdge(PageRange& range, const ValueBlock& block, std::uint64_t index);
  void addToBins(PageRange& range, const ValueBlock& block, std::uint64_t index);
  void joinBinPairs(PageRange& range);
  void keepDetail(PageRange& range, const ValueBlock& block, std::uint64_t index);

  std::vector<PageRange> ranges_;
  std::uint64_t undrawnRanges_ = 0, undrawnValues_ = 0, drawnValues_ = 0;
  RestDictionary dictionary_;
  ValueLinesEncoder encoder_;
  std::size_t budget_;
  std::size_t detailBytes_ = 0;
  std::size_t binCount_ = 0;
  std::size_t markCount_ = 0;
  bool detailStopped_ = false;
  LinesSink* linesOut_;
  ByteWriter heldLines_, valueLines_;
  std::uint64_t linesMade_ = 0;
};

// Hands what is read to two sinks: the picture's collector (for the
// summary) and the page's gatherer.
class BothSinks final : public ResultsSink {
 public:
  BothSinks(ResultsSink& first, ResultsSink& second) : first_(first), second_(second) {}
  void rangeStarted(std::int64_t line) override {
    first_.rangeStarted(line);
    second_.rangeStarted(line);
  }
  void valueRead(const ValueBlock& block) override {
    first_.valueRead(block);
    second_.valueRead(block);
  }

 private:
  ResultsSink& first_;
  ResultsSink& second_;
};

// The verdict of `probe` as the bins count it: 0, 1 or 2.
int binVerdictIndex(int probe, Verdict v);

}  // namespace plot::page
