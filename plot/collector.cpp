// Gathering a results file into ranges of bounded size: columns are joined
// in pairs whenever a range or the whole picture would pass its limit, and
// the values' own lines are kept while the picture has room for them.
#include "plot/collector.h"

#include <algorithm>

namespace plot {

// ULP(x) = 2^(exponent(x) - 24) whenever it is not zero, so the exponent
// column gives its log2 exactly; the ULP column's 7 digits could not.
int ulpLevel(const ValueBlock& block) {
  return block.ulpIsZero ? zeroUlpLevel : block.exponent - 24;
}

Column Column::of(const ValueBlock& block) {
  Column c;
  c.counts.add(block.verdicts);
  c.firstLevel = c.lastLevel = c.minLevel = c.maxLevel = ulpLevel(block);
  c.minExponent = c.maxExponent = block.exponent;
  c.firstLine = block.line;
  c.lastLine = block.lastLine;
  c.firstX = c.lastX = std::string(block.xText);
  return c;
}

void Column::append(const Column& next) {
  counts.add(next.counts);
  lastLevel = next.lastLevel;
  minLevel = std::min(minLevel, next.minLevel);
  maxLevel = std::max(maxLevel, next.maxLevel);
  minExponent = std::min(minExponent, next.minExponent);
  maxExponent = std::max(maxExponent, next.maxExponent);
  lastLine = next.lastLine;
  lastX = next.lastX;
}

std::string_view RangeRecord::linesOfValue(std::size_t i) const {
  const std::uint32_t begin = i == 0 ? 0 : valueLineEnds[i - 1];
  return std::string_view(valueLines).substr(begin, valueLineEnds[i] - begin);
}

void joinColumnPairs(RangeRecord& range) {
  joinNeighbourPairs(range.columns);
  range.columns.shrink_to_fit();
  range.valuesPerColumn *= 2;
}

void Collector::endRange() {
  if (!inRange_) return;
  inRange_ = false;
  if (onRangeEnded_) onRangeEnded_(rangeCount_, currentDrawn_ ? ranges_.back() : counted_);
}

void Collector::finish() { endRange(); }

void Collector::rangeStarted(std::int64_t line) {
  endRange();
  inRange_ = true;
  ++rangeCount_;
  currentDrawn_ = ranges_.size() < maxDrawnRanges;
  if (currentDrawn_) {
    ranges_.emplace_back();
  } else {
    counted_ = RangeRecord{};
    counted_.drawn = false;
  }
  current().startLine = line;
}

void Collector::valueRead(const ValueBlock& block) {
  RangeRecord& range = current();
  if (range.counts.values == 0) range.firstX = block.xText;
  range.lastX = block.xText;
  ++valueCount_;
  if (range.drawn) addColumn(range, block);
  range.counts.add(block.verdicts);
}

// The value joins the last column, or starts a new one when that is full.
void Collector::addColumn(RangeRecord& range, const ValueBlock& block) {
  keepLines(range, block);
  if (range.counts.values % range.valuesPerColumn != 0) {
    range.columns.back().append(Column::of(block));
    return;
  }
  makeRoomForAColumn(range);
  if (range.counts.values % range.valuesPerColumn != 0) {
    range.columns.back().append(Column::of(block));
  } else {
    range.columns.push_back(Column::of(block));
    ++columnsKept_;
  }
}

// Joins pairs in this range when it has its most, and in the range with
// the most columns when all ranges together have theirs.
void Collector::makeRoomForAColumn(RangeRecord& range) {
  auto join = [&](RangeRecord& r) {
    const std::size_t before = r.columns.size();
    joinColumnPairs(r);
    columnsKept_ -= before - r.columns.size();
  };
  if (range.columns.size() == maxColumns) join(range);
  while (columnsKept_ >= columnPool) {
    auto widest = std::max_element(ranges_.begin(), ranges_.end(), [](const RangeRecord& a, const RangeRecord& b) {
      return a.columns.size() < b.columns.size();
    });
    join(*widest);
  }
}

// The value's lines, while every value before it in the range has its
// own and the picture has room.
void Collector::keepLines(RangeRecord& range, const ValueBlock& block) {
  if (valuesWithLines_ >= valueLinePool || range.valueLineEnds.size() != range.counts.values) return;
  range.valueLines += block.lines;
  range.valueLineEnds.push_back(static_cast<std::uint32_t>(range.valueLines.size()));
  range.valueLineNumbers.push_back(block.line);
  ++valuesWithLines_;
}

}  // namespace plot
