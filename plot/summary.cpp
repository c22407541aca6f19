// The text summary, with the same counts as the picture's legend.
#include "plot/summary.h"

namespace plot {

void appendRangeSummary(std::string& out, std::uint64_t number, const RangeRecord& r) {
  out += "range " + std::to_string(number) + ": " + std::to_string(r.counts.values) +
         (r.counts.values == 1 ? " value, " : " values, ");
  if (r.counts.values != 0) out += r.firstX + " to " + r.lastX + ", ";
  out += "from line " + std::to_string(r.startLine) + "\n";
  // A range without values ends after its single head line, so the probe lines are written only
  // when there are verdicts to count.
  if (r.counts.values == 0) return;
  // p indexes the counts from 0 while the printed names start at x1, so p = 2 gives the x3 line.
  for (int p = 0; p < probeCount; ++p)
    out += "  x" + std::to_string(p + 1) + ": " + countsText(r.counts, p) + "\n";
}

std::string summaryText(const std::vector<RangeRecord>& ranges) {
  std::string out;
  for (std::size_t i = 0; i < ranges.size(); ++i) appendRangeSummary(out, i + 1, ranges[i]);
  return out;
}

}  // namespace plot
