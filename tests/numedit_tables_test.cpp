// The decimal exponent table that digit generation starts from, checked on
// both sides of every binade's switch point against glibc's exact digits.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "textio/numedit/round.h"

namespace {

using textio::numedit::BinaryValue;
using textio::numedit::decimalExponent;
using textio::numedit::decimalExponentTable;
using textio::numedit::maxBinaryExponent;
using textio::numedit::minBinaryExponent;

constexpr std::uint32_t binadeStart = std::uint32_t{1} << 23;
constexpr std::uint32_t binadeEnd = std::uint32_t{1} << 24;

// u with 10^(u-1) <= m * 2^e < 10^u, read from printf's exponent: 120
// digits hold the whole expansion of any single, so nothing is rounded.
int printedDecimalExponent(BinaryValue v) {
  char text[160];
  std::snprintf(text, sizeof text, "%.120e", std::ldexp(static_cast<double>(v.m), v.e));
  const char* exponent = std::strchr(text, 'e');
  return exponent != nullptr ? std::atoi(exponent + 1) + 1 : 0;
}

// The significands where the table's answer can go wrong in a binade: its
// ends, and the last one below and the first one at the switch point.
std::vector<std::uint32_t> edgesOf(std::uint32_t threshold) {
  std::vector<std::uint32_t> edges{binadeStart, binadeEnd - 1};
  if (threshold > binadeStart) edges.push_back(threshold - 1);
  if (threshold < binadeEnd) edges.push_back(threshold);
  return edges;
}

TEST(DecimalExponentTable, SwitchesExactlyWherePrintfsExponentDoes) {
  int switching = 0;
  for (int binaryExponent = minBinaryExponent; binaryExponent <= maxBinaryExponent; ++binaryExponent) {
    const auto& entry = decimalExponentTable[binaryExponent - minBinaryExponent];
    if (entry.threshold < binadeEnd) ++switching;
    for (std::uint32_t m : edgesOf(entry.threshold)) {
      const BinaryValue v{m, binaryExponent - 23};
      EXPECT_EQ(decimalExponent(v), printedDecimalExponent(v)) << m << " * 2^" << v.e;
    }
  }
  // The binades from 2^-149 to 2^127 with a power of ten strictly inside,
  // counted with exact rationals: 82.
  EXPECT_EQ(switching, 82);
}

}  // namespace
