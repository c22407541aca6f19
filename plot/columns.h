// The columns a panel shows: a range's values grouped so that the strips
// and the hover boxes fit the panel and the picture's share of detail.
#pragma once

#include <cstdint>
#include <vector>

#include "plot/collector.h"

namespace plot {

// How much a panel may show; each coarser step halves the value boxes,
// and once there are none, the columns.
struct PanelDetail {
  std::size_t mostShareColumns;  // columns of the strips and share hover boxes
  std::size_t mostValueBoxes;    // hover boxes of one value each, with its lines
  std::size_t mostValueCells;    // values drawn one by one in the strips

  static PanelDetail finest();
  PanelDetail coarser() const;
  bool isCoarsest() const { return mostShareColumns == 1 && mostValueBoxes == 0 && mostValueCells == 0; }
};

// Columns in range order, each with the index of its first value.
struct ShownColumns {
  std::vector<Column> columns;
  std::vector<std::uint64_t> firstIndex;
  // The first `valueBoxes` columns hold one value each, and that value's
  // lines are kept (`RangeRecord::linesOfValue(i)` for column i).
  std::size_t valueBoxes = 0;
  bool oneValueEach = false;  // every column holds one value
};

// The hover boxes: one per value for the values whose lines are kept (up to
// a column boundary), then columns of many values for the rest.
ShownColumns hoverColumns(const RangeRecord& range, const PanelDetail& detail);

// The columns of the strips: each value on its own where the values are
// few enough to be seen, else columns of verdict shares.
ShownColumns cellColumns(const RangeRecord& range, const PanelDetail& detail);

}  // namespace plot
