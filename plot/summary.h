// The text summary of a results file: per range its values and each
// probe's verdicts, given range by range as the file is read.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "plot/collector.h"

namespace plot {

// The summary of one range, numbered from 1: for example
//   range 1: 3 values, 1.000000 to 2.000000, from line 10
//     x1: 3 greater, 0 equal, 0 less
//     x2: 0 greater, 3 equal, 0 less
//     x3: 0 greater, 0 equal, 3 not written
// and "range 2: 0 values, from line 40" for a range without values.
void appendRangeSummary(std::string& out, std::uint64_t number, const RangeRecord& range);

// The summary of the ranges, numbered from 1.
std::string summaryText(const std::vector<RangeRecord>& ranges);

}  // namespace plot
