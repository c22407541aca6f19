// Decimal text to single: the exact rounding on three token sets, so that
// a change to the wide integer under it shows in the time per token.
//
// Short tokens (up to 9 digits, decades 10^-10 to 10^10) are what the
// program reads; long tokens (20 to 48 digits) and subnormal tokens take
// the wide integer through its larger operands.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "textio/decimal.h"

namespace {

// A power of two, so that stepping through the tokens costs a mask.
constexpr std::size_t tokenCount = 4096;
static_assert((tokenCount & (tokenCount - 1)) == 0);

std::vector<std::string> tokens(std::uint64_t seed, int minDigits, int maxDigits, int minExponent,
                                int maxExponent) {
  std::mt19937_64 rng(seed);
  auto uniform = [&](int low, int high) { return std::uniform_int_distribution<int>(low, high)(rng); };
  std::vector<std::string> out;
  while (out.size() < tokenCount) {
    std::string t(1, static_cast<char>('1' + uniform(0, 8)));
    t += '.';
    for (int i = uniform(minDigits, maxDigits) - 1; i > 0; --i) t += static_cast<char>('0' + uniform(0, 9));
    t += 'E' + std::to_string(uniform(minExponent, maxExponent));
    out.push_back(t);
  }
  return out;
}

void run(benchmark::State& state, const std::vector<std::string>& set) {
  std::size_t i = 0;
  for (auto _ : state) {
    auto result = textio::decimalToSingle(set[i]);
    benchmark::DoNotOptimize(result);
    i = (i + 1) & (tokenCount - 1);
  }
  state.SetItemsProcessed(state.iterations());
}

void BM_decimalToSingle_short(benchmark::State& s) {
  static const auto set = tokens(1, 1, 9, -10, 10);
  run(s, set);
}
void BM_decimalToSingle_long(benchmark::State& s) {
  static const auto set = tokens(2, 20, 48, -38, 38);
  run(s, set);
}
void BM_decimalToSingle_subnormal(benchmark::State& s) {
  static const auto set = tokens(3, 1, 40, -46, -39);
  run(s, set);
}

BENCHMARK(BM_decimalToSingle_short);
BENCHMARK(BM_decimalToSingle_long);
BENCHMARK(BM_decimalToSingle_subnormal);

}  // namespace

BENCHMARK_MAIN();
