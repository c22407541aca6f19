// The picture program's reading speed on a results file of about 1 GB, made
// once by ulpexplore itself in the build folder (two ranges: one binade
// value by value, and one across the binade at 2), against a floor that
// only reads the same file in the same chunks and finds its line ends.
// The figure that matters is the ratio of the two (printed at the end),
// with the bytes per second of each.
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "plot/collector.h"
#include "plot/results_reader.h"
#include "plot/svg_picture.h"

namespace {

constexpr std::uintmax_t wantedBytes = 1000000000;
// Ranges of about 4.6 million values in all.
constexpr const char* dialogue = "bench\n1 1.4 1.2e-7\ny\n1.9 2.1 1.2e-7\nn\n";

// The results file: ULPX_PLOT_BENCH_FILE when set, else made once.
std::string benchFile() {
  if (const char* given = std::getenv("ULPX_PLOT_BENCH_FILE")) return given;
  const std::string dir = ULPX_BENCH_DATA_DIR;
  const std::string path = dir + "/bench.rez";
  std::error_code error;
  const std::uintmax_t size = std::filesystem::file_size(path, error);
  if (!error && size >= wantedBytes) return path;
  std::fprintf(stderr, "making %s with ulpexplore (a minute or so)\n", path.c_str());
  const std::string command = "cd '" + dir + "' && printf '" + std::string(dialogue) + "' | '" +
                              ULPX_PROGRAM + "' >/dev/null";
  if (std::system(command.c_str()) != 0) std::fprintf(stderr, "ulpexplore failed\n");
  return path;
}

const std::string& file() {
  static const std::string path = benchFile();
  return path;
}

double fileBytes() {
  std::error_code error;
  return static_cast<double>(std::filesystem::file_size(file(), error));
}

long peakKiB() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_maxrss;
}

// The whole work of the program: read, gather, draw.
void BM_DrawResultsFile(benchmark::State& state) {
  const std::string& path = file();  // made before the clock runs
  std::size_t svgBytes = 0;
  for (auto _ : state) {
    plot::Collector collector;
    plot::FileEnding ending;
    plot::ReadFailure failure;
    if (!plot::readResultsFile(path, collector, ending, failure)) {
      state.SkipWithError(failure.message.c_str());
      return;
    }
    collector.finish();
    const std::string svg = plot::drawPicture("bench.rez", collector, ending);
    svgBytes = svg.size();
    benchmark::DoNotOptimize(svg.data());
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(static_cast<double>(state.iterations()) * fileBytes()));
  state.counters["svg_bytes"] = static_cast<double>(svgBytes);
  state.counters["file_bytes"] = fileBytes();
  state.counters["peak_KiB"] = static_cast<double>(peakKiB());
}

// The floor: the same chunked reads, and a search for every line end.
void BM_ReadLinesOnly(benchmark::State& state) {
  const std::string& path = file();  // made before the clock runs
  std::vector<char> buffer(std::size_t{1} << 20);
  std::size_t lines = 0;
  for (auto _ : state) {
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (f == nullptr) {
      state.SkipWithError("cannot open the results file");
      return;
    }
    lines = 0;
    for (std::size_t got; (got = std::fread(buffer.data(), 1, buffer.size(), f)) > 0;) {
      for (const char* p = buffer.data(); (p = static_cast<const char*>(
                                               std::memchr(p, '\n', buffer.data() + got - p))) != nullptr;
           ++p)
        ++lines;
    }
    std::fclose(f);
    benchmark::DoNotOptimize(lines);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(static_cast<double>(state.iterations()) * fileBytes()));
  state.counters["lines"] = static_cast<double>(lines);
}

BENCHMARK(BM_ReadLinesOnly)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(BM_DrawResultsFile)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

}  // namespace

BENCHMARK_MAIN();
