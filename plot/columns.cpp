// Grouping a range's kept columns into the ones a panel shows.
#include "plot/columns.h"

#include <algorithm>
#include <string_view>

#include "plot/picture_geometry.h"

namespace plot {

namespace {

// Appends `columns` from `from` on, joined in groups of `group` neighbours,
// the first one's values starting at `index`.
void appendGrouped(ShownColumns& shown, const std::vector<Column>& columns, std::size_t from,
                   std::size_t group, std::uint64_t index) {
  for (std::size_t i = from; i < columns.size(); i += group) {
    Column c = columns[i];
    for (std::size_t j = i + 1; j < std::min(i + group, columns.size()); ++j) c.append(columns[j]);
    shown.firstIndex.push_back(index);
    index += c.counts.values;
    shown.columns.push_back(std::move(c));
  }
}

// The least power of two that brings `columns` down to `most` at the most;
// a power of two keeps the shares of a pattern that alternates from value
// to value even in every column.
std::size_t groupFor(std::size_t columns, std::size_t most) {
  std::size_t group = 1;
  while ((columns + group - 1) / group > std::max<std::size_t>(most, 1)) group *= 2;
  return group;
}

std::string_view trimmed(std::string_view s) {
  while (!s.empty() && s.front() == ' ') s.remove_prefix(1);
  while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
  return s;
}

// A column of the one value `i` whose lines are kept: its x and its line
// (its verdicts are in the range's columns, not here).
Column valueColumn(const RangeRecord& range, std::size_t i) {
  Column c;
  c.counts.values = 1;
  c.firstLine = c.lastLine = range.valueLineNumbers[i];
  // The value line's x field: columns 4 to 17.
  c.firstX = c.lastX = std::string(trimmed(range.linesOfValue(i).substr(3, 14)));
  return c;
}

}  // namespace

PanelDetail PanelDetail::finest() {
  return {geometry::maxShownColumns, valueLinePool,
          static_cast<std::size_t>(geometry::plotWidth / geometry::minValueWidth)};
}

// The values' own hover texts go first: they take the most room, and the
// strips keep their resolution while they can.
PanelDetail PanelDetail::coarser() const {
  if (mostValueBoxes > 0) return {mostShareColumns, mostValueBoxes / 2, mostValueCells};
  return {std::max<std::size_t>(mostShareColumns / 2, 1), 0, mostValueCells / 2};
}

ShownColumns hoverColumns(const RangeRecord& range, const PanelDetail& detail) {
  ShownColumns shown;
  std::uint64_t boxes = std::min<std::uint64_t>(range.valuesWithLines(), detail.mostValueBoxes);
  if (boxes < range.counts.values) boxes -= boxes % range.valuesPerColumn;
  if (range.valuesPerColumn == 1) {
    appendGrouped(shown, range.columns, 0, 1, 0);
    shown.columns.resize(boxes);
    shown.firstIndex.resize(boxes);
  } else {
    for (std::size_t i = 0; i < boxes; ++i) {
      shown.columns.push_back(valueColumn(range, i));
      shown.firstIndex.push_back(i);
    }
  }
  shown.valueBoxes = boxes;
  const std::size_t from = boxes / range.valuesPerColumn;
  appendGrouped(shown, range.columns, from, groupFor(range.columns.size() - from, detail.mostShareColumns), boxes);
  shown.oneValueEach = boxes == range.counts.values;
  return shown;
}

ShownColumns cellColumns(const RangeRecord& range, const PanelDetail& detail) {
  ShownColumns shown;
  const std::size_t columns = range.columns.size();
  if (range.valuesPerColumn == 1 && columns <= std::min(detail.mostValueCells, detail.mostShareColumns)) {
    appendGrouped(shown, range.columns, 0, 1, 0);
    shown.oneValueEach = true;
    return shown;
  }
  appendGrouped(shown, range.columns, 0, groupFor(columns, detail.mostShareColumns), 0);
  return shown;
}

}  // namespace plot
