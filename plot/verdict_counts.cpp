// Verdict counts and their words.
#include "plot/verdict_counts.h"

namespace plot {

void VerdictCounts::add(const Verdict (&verdicts)[probeCount]) {
  ++values;
  // The verdict's numeric value is the column, so each value read adds one to exactly one column
  // per probe.
  for (int p = 0; p < probeCount; ++p) ++byProbe[p][static_cast<int>(verdicts[p])];
}

void VerdictCounts::add(const VerdictCounts& other) {
  values += other.values;
  for (int p = 0; p < probeCount; ++p)
    for (int v = 0; v < verdictKinds; ++v) byProbe[p][v] += other.byProbe[p][v];
}

const char* verdictWord(Verdict v) {
  switch (v) {
    case Verdict::greater: return "greater";
    case Verdict::equal: return "equal";
    case Verdict::less: return "less";
    // This verdict shares the return after the switch, which also gives the function a result on
    // every path.
    case Verdict::notWritten: break;
  }
  return "not written";
}

std::string countsText(const VerdictCounts& counts, int probe) {
  std::string s;
  // Only the three verdicts listed for the probe are shown; a count under the fourth kind would
  // not appear.
  for (Verdict v : verdictsOfProbe[probe]) {
    if (!s.empty()) s += ", ";
    s += std::to_string(counts.of(probe, v)) + " " + verdictWord(v);
  }
  return s;
}

}  // namespace plot
