// What a picture needs of a results file, gathered while the file streams
// by: per range its counts, a bounded number of columns, and while the range
// is small each value's own lines.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "plot/results_reader.h"

namespace plot {

// How often each probe got each verdict.
struct VerdictCounts {
  std::uint64_t values = 0;
  std::array<std::array<std::uint64_t, verdictKinds>, probeCount> byProbe{};

  void add(const Verdict (&verdicts)[probeCount]);
  void add(const VerdictCounts& other);
  std::uint64_t of(int probe, Verdict v) const { return byProbe[probe][static_cast<int>(v)]; }
};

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
  // hold fewer); empty when the range is counted but not drawn.
  std::vector<Column> columns;
  std::uint64_t valuesPerColumn = 1;
  // While `valuesPerColumn` is 1: each value's lines, one after another.
  std::string valueLines;
  std::vector<std::uint32_t> valueLineEnds;
  bool drawn = true;

  bool hasValueLines() const { return valuesPerColumn == 1 && drawn; }
  std::string_view linesOfValue(std::size_t i) const;
};

// Columns kept per range before neighbours are joined in pairs; a range up
// to this many values keeps every value apart, with its own lines.
constexpr std::size_t maxColumns = 2048;
// Ranges drawn; the ones after these are counted only.
constexpr std::size_t maxDrawnRanges = 64;

class Collector final : public ResultsSink {
 public:
  void rangeStarted(std::int64_t line) override;
  void valueRead(const ValueBlock& block) override;

  const std::vector<RangeRecord>& ranges() const { return ranges_; }

 private:
  void joinColumnPairs(RangeRecord& range);
  std::vector<RangeRecord> ranges_;
};

}  // namespace plot
