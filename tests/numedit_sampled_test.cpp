// A sampled run of the independent model of field editing: every boundary
// pattern plus random patterns under the program's requests, and random
// patterns under random other requests.  tools/verify_numedit runs all 2^32
// patterns.
//
// ULPX_SAMPLES sets the number of random patterns (default 2,000,000, or
// 100,000 in a sanitizer build).
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <thread>

// The exhaustive verifier's model, so that the sample and the full run
// check against one and the same independent computation.
#include "tools/numedit_oracle.h"

#include "tests/support/sanitizers.h"

namespace {

#if ULPX_UNDER_ADDRESS_SANITIZER
constexpr std::uint64_t defaultSamples = 100'000;
#else
constexpr std::uint64_t defaultSamples = 2'000'000;
#endif

std::uint64_t samples() {
  const char* text = std::getenv("ULPX_SAMPLES");
  if (text == nullptr || *text == '\0') return defaultSamples;
  return std::strtoull(text, nullptr, 10);
}

unsigned threads() { return std::max(1u, std::thread::hardware_concurrency()); }

void expectNoMismatch(const numedit_oracle::Checker& checker) {
  EXPECT_GT(checker.checks(), 0u);
  EXPECT_EQ(checker.mismatches(), 0u);
  for (const auto& m : checker.kept()) {
    ADD_FAILURE() << "bits 0x" << std::hex << m.bits << std::dec << " " << numedit_oracle::describe(m.request)
                  << ": expected \"" << m.expected.text << "\"" << (m.expected.overflow ? " overflow" : "")
                  << ", got \"" << m.got.text << "\"" << (m.got.overflow ? " overflow" : "");
  }
}

// The model itself must give the right fields, worked out by hand, or
// agreeing with it would prove nothing.
TEST(NumeditModelTest, ModelGivesTheFieldsWorkedOutByHand) {
  struct Row {
    std::uint32_t bits;
    const char* fields[4];  // in the order of fieldRequests: 1PG14.7, 1PG13.7, 1PG13.6, 1PG15.7E2
  };
  const Row rows[] = {
      {0xBF400000, {"-0.7500000    ", "-.7500000    ", "-0.750000    ", " -0.7500000    "}},
      {0x3A000000, {" 4.8828125E-04", "4.8828125E-04", " 4.882812E-04", "  4.8828125E-04"}},
      {0x3DCCCCCC, {" 9.9999994E-02", "9.9999994E-02", " 0.100000    ", "  9.9999994E-02"}},
      {0x4B18967F, {"  9999999.    ", " 9999999.    ", " 9.999999E+06", "   9999999.    "}},
      {0xCB189680, {"-1.0000000E+07", "*************", "-1.000000E+07", " -1.0000000E+07"}},
      {0x80000000, {"  0.000000    ", " 0.000000    ", "  0.00000    ", "  0.0000000E+00"}},
      {0xFF800000, {" -Infinity    ", " -Infinity   ", " -Infinity   ", " -Infinity     "}},
      {0x7FC00000, {"           NaN", "          NaN", "          NaN", " NaN           "}},
  };
  for (const Row& row : rows) {
    numedit_oracle::Exact ex;
    const bool finite = numedit_oracle::needsExpansion(row.bits);
    if (finite) ex = numedit_oracle::exactExpansion(textio::binary32::singleOf(textio::binary32::magnitudeOf(row.bits)));
    for (int i = 0; i < 4; ++i) {
      const auto field = numedit_oracle::expectedField(row.bits, finite ? &ex : nullptr,
                                                       numedit_oracle::programRequests()[i]);
      EXPECT_EQ(field.text, row.fields[i]) << std::hex << row.bits;
    }
  }
}

TEST(NumeditSampledTest, BoundaryPatternsUnderTheProgramsRequests) {
  numedit_oracle::Checker checker(20);
  numedit_oracle::checkPatterns(checker, numedit_oracle::boundaryPatterns(), threads());
  expectNoMismatch(checker);
}

TEST(NumeditSampledTest, RandomPatternsUnderTheProgramsRequests) {
  numedit_oracle::Checker checker(20);
  numedit_oracle::checkPatterns(checker, numedit_oracle::randomPatterns(samples(), 20261220), threads());
  expectNoMismatch(checker);
}

TEST(NumeditSampledTest, PatternsUnderOtherRequests) {
  const auto boundaries = numedit_oracle::boundaryPatterns();
  const std::uint64_t count = samples() / 4;
  numedit_oracle::Checker checker(20);
  numedit_oracle::checkPairs(checker, numedit_oracle::randomPatterns(count, 7),
                             numedit_oracle::randomRequests(count, 8), threads());
  numedit_oracle::checkPairs(checker, boundaries, numedit_oracle::randomRequests(boundaries.size(), 9), threads());
  expectNoMismatch(checker);
}

TEST(NumeditSampledTest, PatternsUnderRequestsNearTheProgramsOwn) {
  numedit_oracle::Checker checker(20);
  numedit_oracle::checkNearby(checker, numedit_oracle::randomPatterns(samples() / 128, 11), threads());
  expectNoMismatch(checker);
}

}  // namespace
