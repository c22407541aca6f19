// The text summary of a results file: per range its values and each
// probe's verdicts.
#pragma once

#include <string>
#include <vector>

#include "plot/collector.h"

namespace plot {

// For example
//   range 1: 3 values, 1.000000 to 2.000000, from line 10
//     x1: 3 greater, 0 equal, 0 less
//     x2: 0 greater, 3 equal, 0 less
//     x3: 0 greater, 0 equal, 3 not written
// and "range 2: 0 values, from line 40" for a range without values.
std::string summaryText(const std::vector<RangeRecord>& ranges);

}  // namespace plot
