// Gathering a results file into ranges of bounded size: a range's columns
// are joined in pairs whenever they would exceed their limit, so memory
// stays flat however many values a range holds.
#include "plot/collector.h"

#include <algorithm>

namespace plot {

void VerdictCounts::add(const Verdict (&verdicts)[probeCount]) {
  ++values;
  for (int p = 0; p < probeCount; ++p) ++byProbe[p][static_cast<int>(verdicts[p])];
}

void VerdictCounts::add(const VerdictCounts& other) {
  values += other.values;
  for (int p = 0; p < probeCount; ++p)
    for (int v = 0; v < verdictKinds; ++v) byProbe[p][v] += other.byProbe[p][v];
}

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

void Collector::rangeStarted(std::int64_t line) {
  RangeRecord range;
  range.startLine = line;
  range.drawn = ranges_.size() < maxDrawnRanges;
  ranges_.push_back(std::move(range));
}

void Collector::valueRead(const ValueBlock& block) {
  RangeRecord& range = ranges_.back();
  if (range.counts.values == 0) range.firstX = block.xText;
  range.lastX = block.xText;
  const std::uint64_t index = range.counts.values;
  range.counts.add(block.verdicts);
  if (!range.drawn) return;

  if (index % range.valuesPerColumn != 0) {
    range.columns.back().append(Column::of(block));
    return;
  }
  if (range.columns.size() == maxColumns) joinColumnPairs(range);
  if (index % range.valuesPerColumn != 0) {
    range.columns.back().append(Column::of(block));
  } else {
    range.columns.push_back(Column::of(block));
  }
  if (range.hasValueLines()) {
    range.valueLines += block.lines;
    range.valueLineEnds.push_back(static_cast<std::uint32_t>(range.valueLines.size()));
  }
}

// Halves the number of columns: from here on each holds twice as many
// values, and the values' own lines are no longer kept.
void Collector::joinColumnPairs(RangeRecord& range) {
  std::vector<Column>& columns = range.columns;
  std::size_t kept = 0;
  for (std::size_t i = 0; i < columns.size(); i += 2) {
    Column joined = std::move(columns[i]);
    if (i + 1 < columns.size()) joined.append(columns[i + 1]);
    columns[kept++] = std::move(joined);
  }
  columns.resize(kept);
  range.valuesPerColumn *= 2;
  std::string().swap(range.valueLines);
  std::vector<std::uint32_t>().swap(range.valueLineEnds);
}

}  // namespace plot
