// The picture of a results file: one self-contained SVG document, a panel
// per range with the ULP staircase above the three probe rows.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "plot/collector.h"
#include "plot/results_reader.h"

namespace plot {

// The document for the ranges read from the file named `fileName`.
std::string drawPicture(std::string_view fileName, const std::vector<RangeRecord>& ranges,
                        const FileEnding& ending);

// The verdict words as the picture and the summary write them.
const char* verdictWord(Verdict v);

// The counts line of one probe, as the legend and the summary show it:
// "3 greater, 3 equal, 0 less" (x3: "..., 3 not written").
std::string countsText(const VerdictCounts& counts, int probe);

// The notes on how the file ended, empty for a file with its closing line.
std::vector<std::string> endingNotes(const FileEnding& ending);

}  // namespace plot
