// How often each probe got each verdict, and the words the picture and the
// summary say them with.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "plot/results_reader.h"

namespace plot {

struct VerdictCounts {
  std::uint64_t values = 0;
  std::array<std::array<std::uint64_t, verdictKinds>, probeCount> byProbe{};

  void add(const Verdict (&verdicts)[probeCount]);
  void add(const VerdictCounts& other);
  std::uint64_t of(int probe, Verdict v) const { return byProbe[probe][static_cast<int>(v)]; }
};

// The verdicts each probe can have, in the order the legend and the
// summary give them.
inline constexpr Verdict verdictsOfProbe[probeCount][3] = {
    {Verdict::greater, Verdict::equal, Verdict::less},
    {Verdict::greater, Verdict::equal, Verdict::less},
    {Verdict::greater, Verdict::equal, Verdict::notWritten}};

// "greater", "equal", "less", "not written".
const char* verdictWord(Verdict v);

// The counts line of one probe, as the legend and the summary show it:
// "3 greater, 3 equal, 0 less" (x3: "..., 3 not written").
std::string countsText(const VerdictCounts& counts, int probe);

}  // namespace plot
