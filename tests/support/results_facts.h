// What a results file says, read by the tests in the plainest way, apart
// from the picture program's reader: each value's x text and verdicts, the
// byte offset where its block ends, and the range it belongs to.
#pragma once

#include <array>
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "layout/results_file.h"

namespace facts {

// '>' greater, '=' equal, '<' less, '-' not written.
using Verdicts = std::array<char, 3>;

struct Value {
  std::string x;            // columns 4 to 17 without blanks
  Verdicts verdicts{'-', '-', '-'};
  std::size_t blockEnd = 0; // offset just after the block's last CR LF
  int range = 0;            // from 0
};

struct Results {
  std::vector<Value> values;
  int ranges = 0;
  std::vector<std::size_t> rangeStartEnds;  // offsets just after each range-start line
};

inline std::string_view trimmed(std::string_view s) {
  while (!s.empty() && s.front() == ' ') s.remove_prefix(1);
  while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
  return s;
}

// The relation a probe line states: "xK >x", "xK =x" or "xK <x" anywhere
// after the probe's part of the line.
inline char relationOf(std::string_view line) {
  const std::string_view name = line.substr(0, 2);
  for (char r : {'>', '=', '<'}) {
    const std::string verdict = std::string(name) + " " + r + "x";
    if (line.find(verdict, layout::probePartLength) != std::string_view::npos) return r;
  }
  return '?';
}

// The lines of `text` (CR LF ends) with the offset just after each one.
inline Results read(std::string_view text) {
  std::vector<std::string_view> lines;
  std::vector<std::size_t> ends;
  for (std::size_t at = 0; at < text.size();) {
    const std::size_t crlf = text.find("\r\n", at);
    const std::size_t end = crlf == std::string_view::npos ? text.size() : crlf;
    lines.push_back(text.substr(at, end - at));
    at = crlf == std::string_view::npos ? text.size() : crlf + 2;
    ends.push_back(at);
  }
  Results r;
  for (std::size_t i = layout::preambleLineCount; i < lines.size(); ++i) {
    const std::string_view line = lines[i];
    // A line of one blank starts a range unless a probe line follows it.
    if (line == layout::oneBlank) {
      const bool beforeProbe = i + 1 < lines.size() && lines[i + 1].size() > 2 &&
                               lines[i + 1][0] == 'x' && lines[i + 1][2] == ':';
      if (!beforeProbe) {
        ++r.ranges;
        r.rangeStartEnds.push_back(ends[i]);
      }
    } else if (line.substr(0, layout::numberStart) == layout::valueLabel) {
      Value v;
      v.x = std::string(trimmed(line.substr(layout::numberStart, layout::numberEnd - layout::numberStart)));
      v.range = r.ranges - 1;
      r.values.push_back(v);
    } else if (line.size() > 3 && line[0] == 'x' && line[2] == ':' && !r.values.empty()) {
      const int probe = line[1] - '1';
      r.values.back().verdicts[probe] = relationOf(line);
      r.values.back().blockEnd = ends[i];
    }
  }
  return r;
}

// How many values of range `range` have verdict `relation` for probe `probe`.
inline std::size_t count(const Results& r, int range, int probe, char relation) {
  std::size_t n = 0;
  for (const Value& v : r.values) n += v.range == range && v.verdicts[probe] == relation;
  return n;
}

inline std::size_t valuesIn(const Results& r, int range) {
  std::size_t n = 0;
  for (const Value& v : r.values) n += v.range == range;
  return n;
}

}  // namespace facts
