// What a picture needs of a results file, gathered while the file streams
// by: the count of every range, and for the ranges drawn a bounded number
// of columns and the lines of as many values as the picture keeps.  Memory
// is bounded by the picture, not by the file.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "plot/results_reader.h"
#include "plot/verdict_counts.h"

namespace plot {

// The ULP level of a value as drawn: log2 of its ULP, or `zeroUlpLevel`
// for a ULP printed as zero.
constexpr int zeroUlpLevel = -1000;
int ulpLevel(const ValueBlock& block);

// A run of consecutive values of a range, summarised.
struct Column {
  VerdictCounts counts;
  int firstLevel = 0, lastLevel = 0, minLevel = 0, maxLevel = 0;  // ULP levels
  int minExponent = 0, maxExponent = 0;
  std::int64_t firstLine = 0, lastLine = 0;
  std::string firstX, lastX;  // as printed

  static Column of(const ValueBlock& block);
  // Adds the column that follows this one.
  void append(const Column& next);
};

// One range of the file.
struct RangeRecord {
  std::int64_t startLine = 0;
  VerdictCounts counts;
  std::string firstX, lastX;
  // Consecutive columns of `valuesPerColumn` values each (the last one may
  // hold fewer); empty for a range that is counted but not drawn.
  std::vector<Column> columns;
  std::uint64_t valuesPerColumn = 1;
  // The lines of the range's first values, each value's after the one
  // before: as many values as the picture had room for.
  std::string valueLines;
  std::vector<std::uint32_t> valueLineEnds;
  std::vector<std::int64_t> valueLineNumbers;  // of each such value's value line
  bool drawn = true;

  std::size_t valuesWithLines() const { return valueLineEnds.size(); }
  // Every value of the range has its lines.
  bool hasValueLines() const { return drawn && valueLineEnds.size() == counts.values; }
  std::string_view linesOfValue(std::size_t i) const;
};

// Columns kept per range before neighbours are joined in pairs.
constexpr std::size_t maxColumns = 2048;
// Columns kept in all the ranges together: when a new one would pass
// this, the range with the most columns joins its pairs.
constexpr std::size_t columnPool = 8192;
// Values whose lines are kept, in all the ranges together: the first ones
// read get them.
constexpr std::size_t valueLinePool = 2048;
// Ranges drawn; the ones after these are counted only.
constexpr std::size_t maxDrawnRanges = 64;

class Collector final : public ResultsSink {
 public:
  // Told of each range, by its number from 1, once it is complete.
  using RangeEnded = std::function<void(std::uint64_t number, const RangeRecord& range)>;
  explicit Collector(RangeEnded onRangeEnded = {}) : onRangeEnded_(std::move(onRangeEnded)) {}

  void rangeStarted(std::int64_t line) override;
  void valueRead(const ValueBlock& block) override;
  // The file has ended: its last range is complete.
  void finish();

  // The ranges drawn: the first `maxDrawnRanges` of the file.
  const std::vector<RangeRecord>& ranges() const { return ranges_; }
  std::uint64_t rangeCount() const { return rangeCount_; }
  std::uint64_t valueCount() const { return valueCount_; }

 private:
  RangeRecord& current() { return currentDrawn_ ? ranges_.back() : counted_; }
  void endRange();
  void addColumn(RangeRecord& range, const ValueBlock& block);
  void makeRoomForAColumn(RangeRecord& range);
  void keepLines(RangeRecord& range, const ValueBlock& block);

  RangeEnded onRangeEnded_;
  std::vector<RangeRecord> ranges_;
  RangeRecord counted_;  // the range being read, when it is not drawn
  bool currentDrawn_ = false;
  bool inRange_ = false;
  std::uint64_t rangeCount_ = 0, valueCount_ = 0;
  std::size_t columnsKept_ = 0, valuesWithLines_ = 0;
};

// Joins neighbours in pairs (the first and second, the third and fourth,
// ...), each pair into its first with `append`: the parts of a range that
// is summed up ever more coarsely as it grows, the picture's columns and
// the page's bins.
template <class Part>
void joinNeighbourPairs(std::vector<Part>& parts) {
  std::size_t kept = 0;
  for (std::size_t i = 0; i < parts.size(); i += 2) {
    Part joined = std::move(parts[i]);
    if (i + 1 < parts.size()) joined.append(parts[i + 1]);
    parts[kept++] = std::move(joined);
  }
  parts.resize(kept);
}

// Halves the number of columns of `range`: from then on each holds twice
// as many values.
void joinColumnPairs(RangeRecord& range);

}  // namespace plot
