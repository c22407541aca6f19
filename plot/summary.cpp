// The text summary, with the same counts as the picture's legend.
#include "plot/summary.h"

#include "plot/svg_picture.h"

namespace plot {

std::string summaryText(const std::vector<RangeRecord>& ranges) {
  std::string out;
  for (std::size_t i = 0; i < ranges.size(); ++i) {
    const RangeRecord& r = ranges[i];
    out += "range " + std::to_string(i + 1) + ": " + std::to_string(r.counts.values) +
           (r.counts.values == 1 ? " value, " : " values, ");
    if (r.counts.values != 0) out += r.firstX + " to " + r.lastX + ", ";
    out += "from line " + std::to_string(r.startLine) + "\n";
    if (r.counts.values == 0) continue;
    for (int p = 0; p < probeCount; ++p)
      out += "  x" + std::to_string(p + 1) + ": " + countsText(r.counts, p) + "\n";
  }
  return out;
}

}  // namespace plot
