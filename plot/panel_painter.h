// One range's panel: its title, the staircase of log2 ULP(x), the three
// probe rows with their legends, the x axis and the hover boxes.
#pragma once

#include <cstddef>

#include "plot/collector.h"
#include "plot/columns.h"
#include "plot/svg_writer.h"

namespace plot {

// Appends the panel of range `number` (from 1), of `range`, at `top`,
// showing as much as `detail` allows.  The range has values.
void paintPanel(Svg& svg, const RangeRecord& range, std::size_t number, double top, const PanelDetail& detail);

// The right edge of the panel's widest legend.
double legendRightEdge(const RangeRecord& range);

}  // namespace plot
