// Results files made from the golden files' blocks, of any shape: many
// ranges, large ranges, ranges without values.  Blocks alternate between
// one with x2 equal to x and one with x2 greater, as neighbouring singles
// do.
#pragma once

#include <string>

#include "tests/support/test_files.h"

namespace synthetic {

// The pieces cut from the golden files.
struct Pieces {
  std::string preamble, rangeStart, columnHead, equalBlock, greaterBlock, closing;
};

inline Pieces pieces() {
  const std::string golden = std::string(ULPX_SOURCE_DIR) + "/tests/golden/";
  const std::string one = testfiles::readFile(golden + "example1.rez");
  const std::string two = testfiles::readFile(golden + "example2.rez");
  Pieces p;
  const std::size_t preambleEnd = one.find("]\r\n") + 3;
  p.preamble = one.substr(0, preambleEnd);
  p.rangeStart = " \r\n";
  p.columnHead = one.substr(preambleEnd + 3, one.find("\r\n\r\nx:") + 2 - preambleEnd - 3);
  const std::size_t equalStart = one.find("\r\nx:   1.500000") + 2;
  p.equalBlock = "\r\n" + one.substr(equalStart, one.find("-----", equalStart) - equalStart);
  const std::size_t greaterStart = two.find("\r\nx: -0.5000000") + 2;
  p.greaterBlock =
      "\r\n" + two.substr(greaterStart, two.find("\r\n\r\nx:   0.0", greaterStart) + 2 - greaterStart);
  p.closing = std::string(71, '-') + "\r\n";
  return p;
}

// Calls `put` with the file's text piece by piece: `ranges` ranges of
// `values` values each (0: ranges without values).
template <typename Put>
void generate(long long ranges, long long values, Put put) {
  const Pieces p = pieces();
  put(p.preamble);
  for (long long r = 0; r < ranges; ++r) {
    put(p.rangeStart);
    if (values == 0) continue;
    put(p.columnHead);
    for (long long v = 0; v < values; ++v) put(v % 2 == 0 ? p.equalBlock : p.greaterBlock);
  }
  put(p.closing);
}

inline std::string text(long long ranges, long long values) {
  std::string out;
  generate(ranges, values, [&](const std::string& piece) { out += piece; });
  return out;
}

}  // namespace synthetic
