// The program under real faults and limits: a file-size limit, a full
// file system (a small tmpfs in a private mount namespace), limits that
// keep the console control thread from being made or from getting its
// usual stack, input lines far longer than the memory there is, and system
// calls made to fail (the flush to storage, the console device's open, the
// signal wait).  Each run's status, first report line
// and results file are checked; the file must be the complete run's content
// cut at a record boundary.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/program_harness.h"

namespace {

using program::readFile;
using program::reportLine;
using program::FailingCall;
using program::RunOptions;
using program::runProgram;
using program::RunResult;
using program::TempDir;
using program::writeFile;

#if defined(ULPX_SANITIZED)
constexpr bool sanitized = true;  // a sanitizer's reservations exceed any small address-space limit
#else
constexpr bool sanitized = false;
#endif

// What a fault's run needs beyond its input.
// rootAndOwnThreads: root, and a program that is its own process, not one
// run by an emulator (qemu-user makes threads of its own, and ends when a
// limit on the user's processes refuses them).
// ownProcess: a program that is its own process, not one run by an
// emulator (a filter on system calls would fail the emulator's own).
enum class Needs { nothing, root, rootAndNoSanitizer, noSanitizer, rootAndOwnThreads, ownProcess };

// True when a user other than the owner may run the file at `path`: every
// folder on the way to it, and the file, let others through.  A build in a
// folder closed to others (a checkout under a private temporary folder, or
// root's home) cannot be run by a user of its own.
bool othersMayRun(const std::string& path) {
  struct stat status {};
  for (std::size_t end = path.find('/', 1); end != std::string::npos; end = path.find('/', end + 1)) {
    if (stat(path.substr(0, end).c_str(), &status) != 0 || (status.st_mode & S_IXOTH) == 0) return false;
  }
  return stat(path.c_str(), &status) == 0 && (status.st_mode & S_IXOTH) != 0;
}

const char* skipReason(Needs needs) {
  const bool root = geteuid() == 0;
  if ((needs == Needs::root || needs == Needs::rootAndNoSanitizer || needs == Needs::rootAndOwnThreads) && !root)
    return "needs root (to switch to a user of its own, or to mount a tmpfs)";
  if (needs == Needs::rootAndOwnThreads && program::throughEmulator())
    return "the program runs under an emulator, which needs threads of its own";
  if (needs == Needs::ownProcess && program::throughEmulator())
    return "the program runs under an emulator, whose own system calls a filter would fail";
  if (needs == Needs::rootAndOwnThreads && !othersMayRun(program::programCommand().front()))
    return "a folder on the way to the program is closed to other users";
  if ((needs == Needs::noSanitizer || needs == Needs::rootAndNoSanitizer) && sanitized)
    return "an address-space limit cannot hold a sanitizer's reservations";
  return nullptr;
}

// A user id that no other process of this machine runs as, so that a limit
// on the user's processes counts the program alone.
int userOfItsOwn() { return 200000 + static_cast<int>(getpid() % 100000); }

// True when the text ends at a record boundary of the complete run: after a
// line end, or after a probe line's open part (written whole, waiting for
// its verdict).
bool endsAtRecordBoundary(const std::string& text) {
  if (text.empty() || text.size() < 2) return text.empty();
  if (text.compare(text.size() - 2, 2, "\r\n") == 0) return true;
  const std::size_t lastEnd = text.rfind("\r\n");
  const std::string tail = lastEnd == std::string::npos ? text : text.substr(lastEnd + 2);
  return tail.size() == 34 && (tail.rfind("x1:", 0) == 0 || tail.rfind("x2:", 0) == 0 || tail.rfind("x3:", 0) == 0);
}

// The results file after a fault.
enum class Content {
  cutAtRecord,  // a non-empty prefix of the complete run, cut at a record boundary
  empty,        // nothing: no record of this run was completed, and no old content stays
  complete,     // the complete run, as without the fault
  none,         // no file: the run ended before the open
};

struct Fault {
  const char* name;
  Needs needs;
  std::string input;
  // The input of a run without the fault whose results file the faulted one
  // is a prefix of (a shorter sweep over the same values); empty: `input`.
  std::string referenceInput;
  std::function<void(RunOptions&, const TempDir&)> arrange;
  int status;  // exit status; negative: killed by that signal
  std::string systemLine;  // the line before the report line; empty: none
  std::string report;      // the first report line; "@" stands for the results file's path
  Content content;
  std::size_t atMostBytes = 0;  // the file's size limit, where one holds
  // What the console output ends with (the last prompt, when the closing
  // messages must not come); empty: not looked at.
  std::string consoleEnd = {};
};

const std::string writeFailure = "runerr: severe (38): error during write, unit 1, file @\r\n";

std::string controlEventLine(const char* word) {
  return std::string("runerr: error (200): program aborting due to ") + word + " event\r\n";
}

// A long sweep, interrupted by `signal` once the file holds 100 kB.
void signalMidSweep(RunOptions& options, int signal) {
  options.signalWhenFile = "s.rez";
  options.signalAfterBytes = 100000;
  options.signal = signal;
}

// The calls fail in the program.
std::function<void(RunOptions&, const TempDir&)> failing(std::vector<FailingCall> calls) {
  return [=](RunOptions& options, const TempDir&) { options.failingCalls = calls; };
}

// The signal mid-sweep, the calls failing.
std::function<void(RunOptions&, const TempDir&)> signalMidSweepFailing(int signal, std::vector<FailingCall> calls) {
  return [=](RunOptions& options, const TempDir&) {
    options.failingCalls = calls;
    signalMidSweep(options, signal);
  };
}

const std::vector<FailingCall> flushFails = {{SYS_fsync, EIO}};
// The console device's open: for reading and writing, not created (the
// results file's open creates).
const std::vector<FailingCall> consoleOpenFails = {
    {SYS_openat, EMFILE, 2, O_ACCMODE | O_CREAT, O_RDWR}};
const std::vector<FailingCall> signalWaitFails = {{SYS_rt_sigtimedwait, EINVAL}};
// The results file's open, for reading and writing and created when missing.
const std::vector<FailingCall> readOnlyMedium = {{SYS_openat, EROFS, 2, O_ACCMODE | O_CREAT, O_RDWR | O_CREAT}};

const std::string question = " Another Range? (Y,y / char):";
const std::string rangePrompt = " Input xStart, xEnd (0=stop), xStep: ";
const std::string inputError = "runerr: Input/output error\r\n";

const std::string longSweep = "s\n1 2 1e-6\nn\n";
const std::string longSweepStart = "s\n1 1.02 1e-6\nn\n";  // the same values, fewer of them

// A name answer of `blanks` blanks after "t": the field keeps the first
// 260 characters, so the file is t.rez.
std::string longNameAnswer(std::size_t blanks) {
  return "t" + std::string(blanks, ' ') + "\n1 2 0.5\nn\n";
}

std::vector<Fault> faults() {
  const auto limit = [](int resource, unsigned long long value) {
    return [=](RunOptions& options, const TempDir&) {
      options.limits.push_back({resource, value});
      options.streamsThroughPipes = true;  // the limit is for the results file alone
    };
  };
  const auto withoutControlThread = [](int signal) {
    return [=](RunOptions& options, const TempDir& dir) {
      // A user of its own may run one process: the program itself, and no
      // thread beside it.
      options.limits.push_back({RLIMIT_NPROC, 1});
      options.userId = userOfItsOwn();
      chmod(dir.path().c_str(), 0777);
      signalMidSweep(options, signal);
    };
  };
  return {
      {"file-size limit of 64 KiB", Needs::nothing, "f\n1 2 1e-4\nn\n", "", limit(RLIMIT_FSIZE, 65536), 38,
       "runerr: File too large\r\n", writeFailure, Content::cutAtRecord, 65536},
      {"file-size limit below the first record, over an older file", Needs::nothing, "f\n1 2 1e-4\nn\n", "",
       [=](RunOptions& options, const TempDir& dir) {
         writeFile(dir.file("f.rez"), std::string(100000, 'o'));
         limit(RLIMIT_FSIZE, 16)(options, dir);
       },
       38, "runerr: File too large\r\n", writeFailure, Content::empty},
      {"full file system of 64 KiB", Needs::root, "f\n1 2 1e-4\nn\n", "",
       [](RunOptions& options, const TempDir&) { options.tmpfsBytes = 65536; }, 38,
       "runerr: No space left on device\r\n", writeFailure, Content::cutAtRecord, 65536},
      {"interrupt, no thread can be made", Needs::rootAndOwnThreads, longSweep, longSweepStart, withoutControlThread(SIGINT), 0,
       "", controlEventLine("control-C"), Content::cutAtRecord},
      {"break key, no thread can be made", Needs::rootAndOwnThreads, longSweep, longSweepStart, withoutControlThread(SIGQUIT), 1,
       "", controlEventLine("control-BREAK"), Content::cutAtRecord},
      {"hang-up, no thread can be made", Needs::rootAndOwnThreads, longSweep, longSweepStart, withoutControlThread(SIGHUP), 2, "",
       controlEventLine("window-CLOSE"), Content::cutAtRecord},
      {"termination, no thread can be made", Needs::rootAndOwnThreads, longSweep, longSweepStart, withoutControlThread(SIGTERM),
       -SIGTERM, "", "", Content::cutAtRecord},
      {"interrupt, stack limit of 50 GB", Needs::noSanitizer, longSweep, longSweepStart,
       [](RunOptions& options, const TempDir&) {
         options.limits.push_back({RLIMIT_STACK, 50000000ull * 1024});
         signalMidSweep(options, SIGINT);
       },
       0, "", controlEventLine("control-C"), Content::cutAtRecord},
      {"interrupt, address space of 7 MiB", Needs::noSanitizer, longSweep, longSweepStart,
       [](RunOptions& options, const TempDir&) {
         options.limits.push_back({RLIMIT_AS, 7ull << 20});
         signalMidSweep(options, SIGINT);
       },
       0, "", controlEventLine("control-C"), Content::cutAtRecord},
      {"name line of 64 MiB from a file, address space of 32 MiB", Needs::noSanitizer,
       longNameAnswer(std::size_t{64} << 20), "t\n1 2 0.5\nn\n",
       [](RunOptions& options, const TempDir&) { options.limits.push_back({RLIMIT_AS, 32ull << 20}); }, 0, "", "",
       Content::complete},
      {"name line of 256 KiB from a pipe", Needs::nothing, longNameAnswer(std::size_t{256} << 10),
       "t\n1 2 0.5\nn\n", [](RunOptions& options, const TempDir&) { options.inputThroughPipe = true; }, 0, "", "",
       Content::complete},
      // What the run reports is what storage holds: a failure of the flush
      // is the failed write, before the closing messages.  (A failing close
      // cannot be injected here: the dynamic loader's own closes would fail
      // first; units_test injects it.)
      {"flush to storage fails", Needs::ownProcess, "f\n1 2 0.5\nn\n", "", failing(flushFails), 38, inputError,
       writeFailure, Content::complete, 0, question},
      {"flush to storage fails at STOP", Needs::ownProcess, "f\n1 0 1\n", "", failing({{SYS_fsync, ENOSPC}}), 38,
       "runerr: No space left on device\r\n", writeFailure, Content::complete, 0, rangePrompt},
      {"flush to storage fails before the report of end of input", Needs::ownProcess, "f\n1 2 0.5\n",
       "f\n1 2 0.5\nn\n", failing(flushFails), 38, inputError, writeFailure, Content::cutAtRecord, 0, question},
      // A console control event does not wait for storage.
      {"interrupt, the flush failing", Needs::ownProcess, longSweep, longSweepStart,
       signalMidSweepFailing(SIGINT, flushFails), 0, "", controlEventLine("control-C"), Content::cutAtRecord},
      // A console that is there but cannot be opened fails the run first.
      {"console device refused", Needs::ownProcess, "f\n1 2 0.5\nn\n", "", failing(consoleOpenFails), 30,
       "runerr: Too many open files\r\n", "runerr: severe (30): open failure, unit -4, file CONIN$\r\n",
       Content::none, 0, ""},
      // A read-only medium under a new file: the refusal's own text tells it
      // from a missing right, both message 9.
      {"read-only medium for a new file", Needs::ownProcess, "f\n1 2 0.5\nn\n", "", failing(readOnlyMedium), 9,
       "runerr: Read-only file system\r\n", "runerr: severe (9): permission to access file denied, unit 1, file @\r\n",
       Content::none, 0, "Input file name (NO extension): "},
      // A signal wait that fails hands the events to the handlers.
      {"interrupt, the signal wait failing", Needs::ownProcess, longSweep, longSweepStart,
       signalMidSweepFailing(SIGINT, signalWaitFails), 0, "", controlEventLine("control-C"), Content::cutAtRecord},
      {"termination, the signal wait failing", Needs::ownProcess, longSweep, longSweepStart,
       signalMidSweepFailing(SIGTERM, signalWaitFails), -SIGTERM, "", "", Content::cutAtRecord},
  };
}

// The results file of a run without any fault.
std::string completeRun(const std::string& input, const std::string& name) {
  TempDir dir;
  RunOptions patient;
  patient.timeoutSeconds = 120;  // a sanitizer's build on a loaded machine is slow
  RunResult run = runProgram(dir.path(), input, patient);
  EXPECT_TRUE(run.exited && run.exitCode == 0) << "exit " << run.exitCode << ", timed out " << run.timedOut << "\n"
                                               << run.err;
  return readFile(dir.file(name));
}

std::string resultsName(const std::string& input) { return input.substr(0, input.find_first_of(" \n")) + ".rez"; }

void expectStatus(const RunResult& run, int status) {
  EXPECT_FALSE(run.timedOut) << "the run could not be stopped";
  if (status >= 0) {
    EXPECT_TRUE(run.exited && run.exitCode == status) << "exit " << run.exitCode << ", signal " << run.signal;
  } else {
    EXPECT_EQ(run.signal, -status) << "exit " << run.exitCode;
  }
}

void expectReport(const RunResult& run, const Fault& fault, const std::string& path) {
  std::string report = fault.report;
  if (const std::size_t at = report.find('@'); at != std::string::npos) report.replace(at, 1, path);
  if (report.empty()) {
    EXPECT_EQ(run.err, "");
    return;
  }
  EXPECT_EQ(reportLine(run.err), report) << run.err;
  EXPECT_EQ(run.err.rfind(fault.systemLine + report, 0), 0u) << run.err;
}

void expectContent(const std::string& path, const Fault& fault, const std::string& complete) {
  const std::string content = readFile(path);
  switch (fault.content) {
    case Content::none:
      EXPECT_FALSE(program::fileExists(path));
      return;
    case Content::empty:
      EXPECT_TRUE(content.empty()) << content.size() << " bytes: " << content.substr(0, 60);
      return;
    case Content::complete:
      EXPECT_EQ(content, complete);
      return;
    case Content::cutAtRecord:
      break;
  }
  ASSERT_FALSE(content.empty());
  ASSERT_LT(content.size(), complete.size());
  EXPECT_TRUE(complete.compare(0, content.size(), content) == 0) << "not the complete run's start";
  EXPECT_TRUE(endsAtRecordBoundary(content)) << content.substr(content.size() > 80 ? content.size() - 80 : 0);
  if (fault.atMostBytes != 0) {
    EXPECT_LE(content.size(), fault.atMostBytes);
    // Nothing more than the record that did not fit is missing.
    EXPECT_GT(content.size() + 200, fault.atMostBytes);
  }
}

TEST(Faults, EachGivesItsStatusReportAndAFileCutAtARecord) {
  for (const Fault& fault : faults()) {
    SCOPED_TRACE(fault.name);
    if (const char* reason = skipReason(fault.needs)) {
      std::printf("skipped: %s: %s\n", fault.name, reason);
      continue;
    }
    const std::string name = resultsName(fault.input);
    const std::string complete =
        completeRun(fault.referenceInput.empty() ? fault.input : fault.referenceInput, name);
    TempDir dir;
    RunOptions options;
    options.timeoutSeconds = 20;
    fault.arrange(options, dir);
    RunResult run = runProgram(dir.path(), fault.input, options);
    if (run.isolationRefused) {
      std::printf("skipped: %s: no private mount namespace with a tmpfs here\n", fault.name);
      continue;
    }
    if (run.filterRefused) {
      std::printf("skipped: %s: no seccomp filter can be set here\n", fault.name);
      continue;
    }
    expectStatus(run, fault.status);
    expectReport(run, fault, dir.file(name));
    expectContent(dir.file(name), fault, complete);
    if (!fault.consoleEnd.empty()) {
      EXPECT_TRUE(run.out.ends_with(fault.consoleEnd)) << run.out;
    }
  }
}

// --- storage that fails late ------------------------------------------

// Runs the words with no output; the exit status, or -1.
int runQuietly(std::vector<std::string> words) {
  const pid_t child = fork();
  if (child == 0) {
    const int null = open("/dev/null", O_WRONLY);
    dup2(null, 1);
    dup2(null, 2);
    setenv("PATH", "/usr/sbin:/sbin:/usr/bin:/bin", 1);
    program::execWords(std::move(words));
    _exit(127);
  }
  int status = 0;
  if (child < 0 || waitpid(child, &status, 0) != child) return -1;
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// What a child in a mount namespace of its own tells of the thin run.
enum ThinSetUp : int { ran = 0, noNamespace = 60, noMkfs = 61, noLoopDevice = 62 };

// In a mount namespace of its own (the mounts go with it): ext4 made on an
// image of 64 MB that lies on a tmpfs of 8 MB, mounted through a loop
// device, and the program run there; the run's outcome goes to `tell` as
// the exit status, a line end, the console output's end and the error
// stream.
[[noreturn]] void runOnThinStorage(const TempDir& dir, const std::string& input, int tell) {
  const std::string backing = dir.file("backing"), mounted = dir.file("mounted"), image = backing + "/image";
  mkdir(backing.c_str(), 0755);
  mkdir(mounted.c_str(), 0777);
  if (unshare(CLONE_NEWNS) != 0 || mount("none", "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
      mount("tmpfs", backing.c_str(), "tmpfs", 0, "size=8m") != 0)
    _exit(noNamespace);
  if (truncate(image.c_str(), 0) != 0) {
    const int made = open(image.c_str(), O_WRONLY | O_CREAT, 0600);
    if (made < 0) _exit(noNamespace);
    close(made);
  }
  if (truncate(image.c_str(), 64 << 20) != 0) _exit(noNamespace);
  if (runQuietly({"mkfs.ext4", "-q", "-F", image}) != 0) _exit(noMkfs);
  if (runQuietly({"mount", "-o", "loop", image, mounted}) != 0) _exit(noLoopDevice);
  chmod(mounted.c_str(), 0777);
  RunOptions options;
  options.timeoutSeconds = 120;
  const RunResult run = runProgram(mounted, input, options);
  std::string told = std::to_string(run.exited ? run.exitCode : 1000 + run.signal) + "\n" + run.out + "\n" + run.err;
  for (std::size_t at = 0; at < told.size();) {
    const ssize_t n = write(tell, told.data() + at, told.size() - at);
    if (n <= 0) break;
    at += static_cast<std::size_t>(n);
  }
  umount2(mounted.c_str(), MNT_DETACH);  // the loop device is let go with it
  _exit(ran);
}

// The reproduction of a results file that the system takes but cannot
// store: without the flush, the run ended with status 0 and the file was
// gone after a remount.  Now the flush meets the full backing store, and
// the run reports the failed write before the closing messages.
TEST(Faults, ThinProvisionedStorageThatFillsUpIsAFailedWrite) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root (to mount a tmpfs and a loop device)";
  if (program::throughEmulator()) GTEST_SKIP() << "the program runs under an emulator: loop devices are not tried there";
  TempDir dir;
  int channel[2];
  ASSERT_EQ(pipe(channel), 0);
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    close(channel[0]);
    runOnThinStorage(dir, "f\n1 1.01 1e-7\nn\n", channel[1]);
  }
  close(channel[1]);
  std::string told;
  char chunk[4096];
  for (ssize_t n; (n = read(channel[0], chunk, sizeof chunk)) > 0;) told.append(chunk, static_cast<std::size_t>(n));
  close(channel[0]);
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status)) << status;
  switch (WEXITSTATUS(status)) {
    case noNamespace:
      GTEST_SKIP() << "no private mount namespace with a tmpfs here";
    case noMkfs:
      GTEST_SKIP() << "mkfs.ext4 cannot make a file system here (e2fsprogs missing?)";
    case noLoopDevice:
      GTEST_SKIP() << "no loop device can be made here";
    default:
      ASSERT_EQ(WEXITSTATUS(status), ran);
  }
  const std::size_t statusEnd = told.find('\n');
  ASSERT_NE(statusEnd, std::string::npos) << told;
  EXPECT_EQ(told.substr(0, statusEnd), "38") << told;
  const std::string path = dir.file("mounted") + "/f.rez";
  const std::string report = "runerr: severe (38): error during write, unit 1, file " + path + "\r\n";
  const bool noSpace = told.find("\nrunerr: No space left on device\r\n" + report) != std::string::npos;
  const bool deviceError = told.find("\nrunerr: Input/output error\r\n" + report) != std::string::npos;
  EXPECT_TRUE(noSpace || deviceError) << told;
  EXPECT_NE(told.find(question + "\n"), std::string::npos) << "the closing messages came before storage held the file";
}

// --- a FIFO as the results file ------------------------------------------

using Clock = std::chrono::steady_clock;

// Reads a FIFO on a thread of its own, as `cat f.rez > got &` or `head -c N
// f.rez` would: opened once `openAfter` has passed, read to the writer's
// end or until `atMost` bytes, then closed.
class FifoReader {
 public:
  FifoReader(std::string path, std::chrono::milliseconds openAfter, std::size_t atMost = SIZE_MAX)
      : path_(std::move(path)), thread_([=, this] { readAll(openAfter, atMost); }) {}
  ~FifoReader() { finish(); }

  // What was read, once the reader is done; a reader still waiting for a
  // writer in its open (the program never opened the FIFO for writing)
  // is let go first.
  const std::string& bytes() {
    finish();
    return bytes_;
  }
  Clock::time_point closedAt() {
    finish();
    return closedAt_;
  }

 private:
  void readAll(std::chrono::milliseconds openAfter, std::size_t atMost) {
    std::this_thread::sleep_for(openAfter);
    const int fd = open(path_.c_str(), O_RDONLY);
    opened_ = true;
    if (fd < 0) return;
    char chunk[4096];
    while (bytes_.size() < atMost) {
      const ssize_t n = read(fd, chunk, std::min(sizeof chunk, atMost - bytes_.size()));
      if (n <= 0) break;
      bytes_.append(chunk, static_cast<std::size_t>(n));
    }
    close(fd);
    closedAt_ = Clock::now();
  }

  void finish() {
    if (!thread_.joinable()) return;
    // A writer's open lets a reader's open return; this one writes nothing.
    for (int waited = 0; !opened_ && waited < 5000; waited += 10) {
      const int writer = open(path_.c_str(), O_WRONLY | O_NONBLOCK);
      if (writer >= 0) close(writer);
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    thread_.join();
  }

  std::string path_;
  std::string bytes_;
  std::atomic<bool> opened_{false};
  Clock::time_point closedAt_{};
  std::thread thread_;
};

// A FIFO is written as a stream: the open waits for its reader, however
// late it comes, and the reader gets exactly what a regular results file
// holds, also far beyond what the pipe holds at once.
TEST(FifoResults, ReaderGetsTheRegularFilesContentAndStatusIsZero) {
  struct Case {
    const char* what;
    std::string input;
    std::chrono::milliseconds readerAfter;
  };
  const Case cases[] = {
      {"a short run, the reader a second late", "f\n1 1.001 1e-4\nn\n", std::chrono::milliseconds(1000)},
      {"a run of some megabytes", "f\n1 2 1e-4\nn\n", std::chrono::milliseconds(0)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string complete = completeRun(c.input, "f.rez");
    ASSERT_GT(complete.size(), 0u);
    TempDir dir;
    ASSERT_EQ(mkfifo(dir.file("f.rez").c_str(), 0666), 0);
    FifoReader reader(dir.file("f.rez"), c.readerAfter);
    RunOptions options;
    options.timeoutSeconds = 60;
    const RunResult run = runProgram(dir.path(), c.input, options);
    expectStatus(run, 0);
    EXPECT_EQ(run.err, "");
    const std::string& got = reader.bytes();
    EXPECT_EQ(got.size(), complete.size());
    EXPECT_TRUE(got == complete) << "not the regular file's content";
  }
}

// A reader that leaves early (head -c 1000): the next write fails with the
// broken pipe, reported at once as message 38 with the system's text, and
// what the reader took is the start of the file.
TEST(FifoResults, ReaderThatLeavesGivesBrokenPipeAtOnce) {
  const std::string input = "f\n1 2 1e-4\nn\n";
  const std::string complete = completeRun(input, "f.rez");
  TempDir dir;
  const std::string path = dir.file("f.rez");
  ASSERT_EQ(mkfifo(path.c_str(), 0666), 0);
  FifoReader reader(path, std::chrono::milliseconds(0), 1000);
  RunOptions options;
  options.timeoutSeconds = 20;
  const RunResult run = runProgram(dir.path(), input, options);
  const Clock::time_point ended = Clock::now();
  expectStatus(run, 38);
  const std::string report = "runerr: severe (38): error during write, unit 1, file " + path + "\r\n";
  EXPECT_EQ(run.err.rfind("runerr: Broken pipe\r\n" + report, 0), 0u) << run.err;
  EXPECT_EQ(reader.bytes(), complete.substr(0, 1000));
  // Within a second on an idle machine; the bound leaves room for a
  // sanitizer's build on a loaded one.
  EXPECT_LT(ended - reader.closedAt(), std::chrono::seconds(5));
}

}  // namespace
