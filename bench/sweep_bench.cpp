// The sweep, end to end: ulpexplore writing a results file of about a
// million values, against the floor (sweep_floor), which issues the same
// write calls with the same bytes made in advance.  Both run as child
// processes in this one run, alternately (program, floor, floor, program,
// ...), so that a change in the machine's load falls on both alike; the
// figure that matters is the ratio of their values per second (printed at
// the end), and the program's peak resident memory, which must not grow
// with the length of the sweep.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "layout/results_file.h"

namespace {

struct Workload {
  const char* name;
  const char* range;
};

// One binade densely; and forty binades on both sides of zero, where the
// values, probes and differences go through the exponential field form.
const Workload workloads[] = {
    {"dense", "1 2 1e-6"},
    {"wide", "-1 1 2e-6"},
};

struct ChildRun {
  double seconds = 0;
  double cpuSeconds = 0;  // user and system time: less swayed by other load than wall time
  long peakKiB = 0;
  int status = -1;
};

// Runs argv in `dir` with standard input from `input` and standard output
// discarded; wall time and peak resident memory of the child.
ChildRun runChild(const std::string& dir, const std::string& input,
                  const std::vector<std::string>& argv) {
  std::vector<char*> args;
  for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  const auto start = std::chrono::steady_clock::now();
  pid_t child = fork();
  if (child == 0) {
    int in = open(input.c_str(), O_RDONLY);
    int out = open("/dev/null", O_WRONLY);
    if (in < 0 || out < 0 || chdir(dir.c_str()) != 0) _exit(250);
    dup2(in, 0);
    dup2(out, 1);
    execv(args[0], args.data());
    _exit(251);
  }
  ChildRun run;
  rusage usage{};
  wait4(child, &run.status, 0, &usage);
  run.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  run.peakKiB = usage.ru_maxrss;
  auto toSeconds = [](const timeval& t) { return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) * 1e-6; };
  run.cpuSeconds = toSeconds(usage.ru_utime) + toSeconds(usage.ru_stime);
  return run;
}

std::string readAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// The program writes each record with one write call; a probe line is two
// records, the probe part left open and the verdict.
std::vector<std::uint32_t> writePlan(const std::string& results) {
  std::vector<std::uint32_t> sizes;
  std::size_t at = 0;
  while (at < results.size()) {
    std::size_t end = results.find("\r\n", at);
    end = end == std::string::npos ? results.size() : end + 2;
    const bool probeLine = results.compare(at, 2, "x1") == 0 || results.compare(at, 2, "x2") == 0 ||
                           results.compare(at, 2, "x3") == 0;
    if (probeLine && results.compare(at + 2, 1, ":") == 0) {
      sizes.push_back(static_cast<std::uint32_t>(layout::probePartLength));
      sizes.push_back(static_cast<std::uint32_t>(end - at - layout::probePartLength));
    } else {
      sizes.push_back(static_cast<std::uint32_t>(end - at));
    }
    at = end;
  }
  return sizes;
}

std::size_t valueCount(const std::string& results) {
  std::size_t count = 0;
  for (std::size_t at = results.find("\nx: "); at != std::string::npos;
       at = results.find("\nx: ", at + 1))
    ++count;
  return count;
}

// A prepared workload: its directory, input, reference results and plan.
struct Prepared {
  std::string dir, input, reference, plan;
  std::size_t values = 0;
};

std::string benchRoot() {
  static const std::string root = [] {
    char pattern[] = "/tmp/ulpx-sweep-bench-XXXXXX";
    return std::string(mkdtemp(pattern));
  }();
  return root;
}

const Prepared& prepare(const Workload& w) {
  static std::map<std::string, Prepared> cache;
  auto found = cache.find(w.name);
  if (found != cache.end()) return found->second;
  Prepared p;
  p.dir = benchRoot() + "/" + w.name;
  std::filesystem::create_directories(p.dir);
  p.input = p.dir + ".stdin";
  std::ofstream(p.input) << "sweep\n" << w.range << "\nn\n";
  runChild(p.dir, p.input, {ULPX_PROGRAM});
  p.reference = p.dir + ".reference";
  std::filesystem::rename(p.dir + "/sweep.rez", p.reference);
  const std::string bytes = readAll(p.reference);
  p.values = valueCount(bytes);
  const std::vector<std::uint32_t> sizes = writePlan(bytes);
  p.plan = p.dir + ".plan";
  std::ofstream(p.plan, std::ios::binary)
      .write(reinterpret_cast<const char*>(sizes.data()),
             static_cast<std::streamsize>(sizes.size() * sizeof sizes[0]));
  return cache.emplace(w.name, p).first->second;
}

// The figures of one workload: the best seconds of each side (wall and
// processor time), and the ratio floor / program of every pair of runs.
struct PairFigures {
  double bestProgram = 0, bestFloor = 0;
  double bestProgramCpu = 0, bestFloorCpu = 0;
  std::vector<double> pairRatios;
};

std::map<std::string, PairFigures>& figures() {
  static std::map<std::string, PairFigures> byWorkload;
  return byWorkload;
}

double keepBest(double& best, double seconds) {
  if (best == 0 || seconds < best) best = seconds;
  return seconds;
}

// The floor's two shapes: one thread, or one writing thread beside an idle
// one that waits for signals (the shape of the program).
enum class FloorShape { oneThread, idleSecondThread };

std::string figuresKey(const Workload& w, FloorShape shape) {
  return std::string(w.name) + (shape == FloorShape::idleSecondThread ? "+thread" : "");
}

// One iteration is one run of the program and one of the floor, in turns
// of order; the iteration's time is the program's.
void pairedSweep(benchmark::State& state, const Workload& w, FloorShape shape) {
  const Prepared& p = prepare(w);
  const std::vector<std::string> program{ULPX_PROGRAM};
  std::vector<std::string> floor{ULPX_FLOOR, p.plan, p.reference, p.dir + "/sweep.rez"};
  if (shape == FloorShape::idleSecondThread) floor.push_back("idle-thread");
  PairFigures& f = figures()[figuresKey(w, shape)];
  long peak = 0;
  bool floorFirst = false;
  for (auto _ : state) {
    ChildRun first = runChild(p.dir, p.input, floorFirst ? floor : program);
    ChildRun second = runChild(p.dir, p.input, floorFirst ? program : floor);
    const ChildRun& programRun = floorFirst ? second : first;
    const ChildRun& floorRun = floorFirst ? first : second;
    floorFirst = !floorFirst;
    if (programRun.status != 0 || floorRun.status != 0) {
      state.SkipWithError("a child failed");
      return;
    }
    state.SetIterationTime(keepBest(f.bestProgram, programRun.seconds));
    keepBest(f.bestFloor, floorRun.seconds);
    keepBest(f.bestProgramCpu, programRun.cpuSeconds);
    keepBest(f.bestFloorCpu, floorRun.cpuSeconds);
    f.pairRatios.push_back(floorRun.seconds / programRun.seconds);
    peak = std::max(peak, programRun.peakKiB);
  }
  const auto values = static_cast<double>(p.values);
  state.counters["values"] = values;
  state.counters["program_values/s"] = values / f.bestProgram;
  state.counters["floor_values/s"] = values / f.bestFloor;
  state.counters["peakRSS_KiB"] = static_cast<double>(peak);
}

// Peak resident memory over sweeps of growing length; the results file is
// the null device, so that only the program's own memory is measured.
void peakMemory(benchmark::State& state) {
  const std::int64_t values = state.range(0);
  const std::string dir = benchRoot() + "/rss" + std::to_string(values);
  std::filesystem::create_directories(dir);
  std::filesystem::remove(dir + "/null.rez");
  std::filesystem::create_symlink("/dev/null", dir + "/null.rez");
  const std::string input = dir + ".stdin";
  char step[32];
  std::snprintf(step, sizeof step, "%.9g", 1.0 / static_cast<double>(values));
  std::ofstream(input) << "null\n1 2 " << step << "\nn\n";
  long peak = 0;
  for (auto _ : state) {
    ChildRun run = runChild(dir, input, {ULPX_PROGRAM});
    state.SetIterationTime(run.seconds);
    peak = std::max(peak, run.peakKiB);
  }
  state.counters["peakRSS_KiB"] = static_cast<double>(peak);
}

void registerAll() {
  for (const Workload& w : workloads) {
    benchmark::RegisterBenchmark((std::string("program_vs_floor/") + w.name).c_str(), pairedSweep, w,
                                 FloorShape::oneThread)
        ->UseManualTime()
        ->Unit(benchmark::kMillisecond)
        ->Iterations(5);
    benchmark::RegisterBenchmark((std::string("program_vs_threaded_floor/") + w.name).c_str(), pairedSweep, w,
                                 FloorShape::idleSecondThread)
        ->UseManualTime()
        ->Unit(benchmark::kMillisecond)
        ->Iterations(5);
  }
  benchmark::RegisterBenchmark("program/peak_memory", peakMemory)
      ->Arg(10000)
      ->Arg(1000000)
      ->Arg(4000000)
      ->UseManualTime()
      ->Unit(benchmark::kMillisecond)
      ->Iterations(1);
}

void printRatios() {
  std::printf("\nprogram throughput / floor throughput (best runs; median of the pairs; best processor times):\n");
  for (auto& [key, f] : figures()) {
    if (f.pairRatios.empty()) continue;
    std::vector<double>& r = f.pairRatios;
    std::sort(r.begin(), r.end());
    const double median = r.size() % 2 == 1 ? r[r.size() / 2] : (r[r.size() / 2 - 1] + r[r.size() / 2]) / 2;
    std::printf("  %-12s %.3f  %.3f  %.3f\n", key.c_str(), f.bestFloor / f.bestProgram, median,
                f.bestFloorCpu / f.bestProgramCpu);
  }
}

}  // namespace

int main(int argc, char** argv) {
  registerAll();
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  printRatios();
  std::error_code ignored;
  std::filesystem::remove_all(benchRoot(), ignored);
  for (const char* suffix : {".stdin", ".reference", ".plan"})
    for (const Workload& w : workloads)
      std::filesystem::remove(benchRoot() + "/" + w.name + suffix, ignored);
  return 0;
}
