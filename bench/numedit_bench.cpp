// Real field editing side by side with the standard library's conversions
// at the same precision (8 significant digits, as in 1PG14.7 and
// 1PG15.7E2): std::to_chars(float, scientific, 7) and snprintf("%.7E").
//
// Two value sets, the same for every contender: finite singles from random
// bit patterns (every binade equally likely) and random values in [1, 2).
#include <benchmark/benchmark.h>

#include <bit>
#include <charconv>
#include <cstdint>
#include <cstdio>
#include <random>
#include <vector>

#include "textio/binary32.h"
#include "textio/numedit.h"

namespace {

// A power of two, so that stepping through the values costs a mask rather
// than a division in every iteration.
constexpr std::size_t valueCount = 4096;
static_assert((valueCount & (valueCount - 1)) == 0);

const std::vector<float>& randomFinite() {
  static const std::vector<float> values = [] {
    std::mt19937 rng(20261220);
    std::vector<float> v;
    while (v.size() < valueCount) {
      const auto bits = static_cast<std::uint32_t>(rng());
      if ((bits & textio::binary32::exponentMask) != textio::binary32::exponentMask) v.push_back(textio::binary32::singleOf(bits));
    }
    return v;
  }();
  return values;
}

const std::vector<float>& nearOne() {
  static const std::vector<float> values = [] {
    std::mt19937 rng(20261221);
    std::vector<float> v;
    for (std::size_t i = 0; i < valueCount; ++i) v.push_back(textio::binary32::singleOf(textio::binary32::exponentFieldBits(textio::binary32::exponentBias) | textio::binary32::fractionOf(static_cast<std::uint32_t>(rng()))));
    return v;
  }();
  return values;
}

template <typename Convert>
void run(benchmark::State& state, const std::vector<float>& values, Convert convert) {
  char buffer[64];
  std::size_t i = 0;
  for (auto _ : state) {
    convert(values[i], buffer);
    benchmark::DoNotOptimize(buffer);
    benchmark::ClobberMemory();
    i = (i + 1) & (valueCount - 1);
  }
  state.SetItemsProcessed(state.iterations());
}

constexpr textio::RealFieldSpec g14{14, 7, 0, 1, true};
constexpr textio::RealFieldSpec g15e2{15, 7, 2, 1, false};

void editG14(float v, char* out) { textio::editReal(v, g14, out); }
void editG15E2(float v, char* out) { textio::editReal(v, g15e2, out); }
void toChars(float v, char* out) { std::to_chars(out, out + 64, v, std::chars_format::scientific, 7); }
void printE(float v, char* out) { std::snprintf(out, 64, "%.7E", static_cast<double>(v)); }

void BM_editReal_1PG14_7_random(benchmark::State& s) { run(s, randomFinite(), editG14); }
void BM_editReal_1PG15_7E2_random(benchmark::State& s) { run(s, randomFinite(), editG15E2); }
void BM_to_chars_sci7_random(benchmark::State& s) { run(s, randomFinite(), toChars); }
void BM_snprintf_7E_random(benchmark::State& s) { run(s, randomFinite(), printE); }
void BM_editReal_1PG14_7_near1(benchmark::State& s) { run(s, nearOne(), editG14); }
void BM_editReal_1PG15_7E2_near1(benchmark::State& s) { run(s, nearOne(), editG15E2); }
void BM_to_chars_sci7_near1(benchmark::State& s) { run(s, nearOne(), toChars); }
void BM_snprintf_7E_near1(benchmark::State& s) { run(s, nearOne(), printE); }

BENCHMARK(BM_editReal_1PG14_7_random);
BENCHMARK(BM_editReal_1PG15_7E2_random);
BENCHMARK(BM_to_chars_sci7_random);
BENCHMARK(BM_snprintf_7E_random);
BENCHMARK(BM_editReal_1PG14_7_near1);
BENCHMARK(BM_editReal_1PG15_7E2_near1);
BENCHMARK(BM_to_chars_sci7_near1);
BENCHMARK(BM_snprintf_7E_near1);

}  // namespace

BENCHMARK_MAIN();
