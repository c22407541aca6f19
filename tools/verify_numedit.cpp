// Checks textio::editReal against an independent model of the editing rules.
//
//   verify_numedit [--threads N] [--max-print N]
//       every one of the 2^32 bit patterns under the program's four requests
//       (explore::layouts::fieldRequests)
//   verify_numedit --sample N [--seed S] [--threads N] [--max-print N]
//       N random patterns plus every boundary pattern, under the four
//       requests, then N random patterns under random other requests, then
//       N/16 random patterns and the boundary patterns under every request
//       near the program's own
//
// Prints the mismatches (up to --max-print), the number of checks and the
// wall time; the exit status is 1 when anything differs, 2 on bad usage.
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>

#include "tools/numedit_oracle.h"

namespace {

struct Options {
  unsigned threads = std::max(1u, std::thread::hardware_concurrency());
  bool sampled = false;
  std::uint64_t samples = 0;
  std::uint64_t seed = 1;
  std::size_t maxPrint = 20;
};

bool parseNumber(const char* text, std::uint64_t& out) {
  char* end = nullptr;
  out = std::strtoull(text, &end, 10);
  return end != text && *end == '\0';
}

bool parse(int argc, char** argv, Options& o) {
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    std::uint64_t value = 0;
    if (i + 1 >= argc || !parseNumber(argv[i + 1], value)) return false;
    ++i;
    if (arg == "--threads" && value > 0) o.threads = static_cast<unsigned>(value);
    else if (arg == "--sample") o.sampled = true, o.samples = value;
    else if (arg == "--seed") o.seed = value;
    else if (arg == "--max-print") o.maxPrint = value;
    else return false;
  }
  return true;
}

// Reports progress on the error stream while a long run goes on.
class Progress {
 public:
  Progress(const numedit_oracle::Checker& checker, std::uint64_t total)
      : thread_([this, &checker, total] {
          using namespace std::chrono_literals;
          const auto start = std::chrono::steady_clock::now();
          while (!done_.load()) {
            for (int i = 0; i < 300 && !done_.load(); ++i) std::this_thread::sleep_for(100ms);
            if (done_.load()) break;
            const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
            std::fprintf(stderr, "  %.1f%% of %llu checks after %.0f s, %llu mismatches\n",
                         100.0 * static_cast<double>(checker.checks()) / static_cast<double>(total),
                         static_cast<unsigned long long>(total), seconds,
                         static_cast<unsigned long long>(checker.mismatches()));
          }
        }) {}
  ~Progress() {
    done_.store(true);
    thread_.join();
  }

 private:
  std::atomic<bool> done_{false};
  std::thread thread_;
};

void runExhaustive(numedit_oracle::Checker& checker, unsigned threads) {
  const std::uint64_t patterns = std::uint64_t{1} << 32;
  Progress progress(checker, patterns * numedit_oracle::programRequests().size());
  numedit_oracle::runParallel(patterns, threads, [&](std::uint64_t i) {
    checker.check(static_cast<std::uint32_t>(i), numedit_oracle::programRequests());
  });
}

void runSampled(numedit_oracle::Checker& checker, const Options& o) {
  const auto boundaries = numedit_oracle::boundaryPatterns();
  const auto randoms = numedit_oracle::randomPatterns(o.samples, o.seed);
  std::printf("%zu boundary patterns, %llu random patterns (seed %llu)\n", boundaries.size(),
              static_cast<unsigned long long>(o.samples), static_cast<unsigned long long>(o.seed));
  numedit_oracle::checkPatterns(checker, boundaries, o.threads);
  numedit_oracle::checkPatterns(checker, randoms, o.threads);
  const auto others = numedit_oracle::randomRequests(o.samples, o.seed + 1);
  numedit_oracle::checkPairs(checker, numedit_oracle::randomPatterns(o.samples, o.seed + 2), others, o.threads);
  numedit_oracle::checkPairs(checker, numedit_oracle::boundaryPatterns(),
                             numedit_oracle::randomRequests(boundaries.size(), o.seed + 3), o.threads);
  numedit_oracle::checkNearby(checker, numedit_oracle::randomPatterns(o.samples / 16, o.seed + 4), o.threads);
  numedit_oracle::checkNearby(checker, boundaries, o.threads);
}

}  // namespace

int main(int argc, char** argv) {
  Options o;
  if (!parse(argc, argv, o)) {
    std::fprintf(stderr, "usage: %s [--sample N [--seed S]] [--threads N] [--max-print N]\n", argv[0]);
    return 2;
  }
  numedit_oracle::Checker checker(o.maxPrint);
  const auto start = std::chrono::steady_clock::now();
  if (o.sampled) runSampled(checker, o);
  else runExhaustive(checker, o.threads);
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  numedit_oracle::printMismatches(checker, stdout);
  std::printf("%llu checks, %llu mismatches, %u threads, %.1f s wall time\n",
              static_cast<unsigned long long>(checker.checks()), static_cast<unsigned long long>(checker.mismatches()),
              o.threads, seconds);
  return checker.mismatches() == 0 ? 0 : 1;
}
