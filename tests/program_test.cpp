// ulpexplore end to end: the built program run in a directory of its own
// with standard input from a file, its console output, results file, error
// stream and exit status compared with what a user must see.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <bit>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "tests/support/exact_single.h"
#include "tests/support/program_harness.h"

namespace {

using program::crlfLines;
using program::fileExists;
using program::golden;
using program::preamble;
using program::readFile;
using program::reportLine;
using program::RunOptions;
using program::runProgram;
using program::RunResult;
using program::TempDir;

const std::string separator(71, '-');
const std::string namePrompt = "Input file name (NO extension): ";
const std::string rangePrompt = " Input xStart, xEnd (0=stop), xStep: ";
const std::string question = "\r\n Another Range? (Y,y / char):";
const std::string tracebackHeader =
    "Image              PC        Routine            Line        Source             \n";

// The console of a run that asks for `ranges` ranges and ends normally.
std::string normalConsole(int ranges, const std::string& shownName) {
  std::string console = namePrompt;
  for (int i = 0; i < ranges; ++i) console += rangePrompt + question;
  return console + "\r\nFisier de rezultate: " + shownName + "\r\n\r\nApasa orice tasta\r\n";
}

void expectNormalEnd(const RunResult& run) {
  EXPECT_FALSE(run.timedOut);
  EXPECT_TRUE(run.exited);
  EXPECT_EQ(run.exitCode, 0);
  EXPECT_EQ(run.err, "");
}

struct GoldenCase {
  const char* range;
  const char* goldenFile;
};

TEST(WorkedExamples, ResultsFileAndConsoleMatchByteForByte) {
  const GoldenCase cases[] = {
      {"1 2 0.5", "example1.rez"},
      {"-1 0.5 0.5", "example2.rez"},
      {"1E-40 1E-40 1", "example3.rez"},
  };
  for (const GoldenCase& c : cases) {
    SCOPED_TRACE(c.range);
    TempDir dir;
    RunResult run = runProgram(dir.path(), std::string("test\n") + c.range + "\nn\n");
    expectNormalEnd(run);
    EXPECT_EQ(run.out, normalConsole(1, "test.rez"));
    EXPECT_EQ(readFile(dir.file("test.rez")), golden(c.goldenFile));
  }
}

// --- The sweep against an exact model -------------------------------------

std::uint32_t bitsOf(float value) { return std::bit_cast<std::uint32_t>(value); }

// exponent(x) for a normal non-zero single, from its bit pattern.
int exponentOf(std::uint32_t bits) { return static_cast<int>((bits >> 23) & 0xff) - 126; }

// fraction(x) of a positive normal single in [0.5, 1): glibc's exact digits
// in the 1PG13.7 fixed layout (9 columns, 7 decimals, then 4 blanks).
std::string fractionField(std::uint32_t bits) {
  std::uint32_t fractionBits = (bits & 0x807fffffu) | (126u << 23);
  char field[32];
  std::snprintf(field, sizeof field, "%9.7f    ",
                static_cast<double>(std::bit_cast<float>(fractionBits)));
  return field;
}

std::vector<std::string> valueLines(const std::vector<std::string>& lines) {
  std::vector<std::string> values;
  for (const std::string& line : lines)
    if (line.rfind("x: ", 0) == 0) values.push_back(line);
  return values;
}

struct SweepCase {
  const char* range;
  std::uint32_t startBits, stepBits;  // the singles nearest the typed values
  int count;                          // the count the single arithmetic gives
};

// Values, fraction and exponent columns and the ULP headers of whole sweeps,
// against accumulated exact additions.
TEST(Sweep, ValuesAreAccumulatedSingleAdditions) {
  const SweepCase cases[] = {
      {"1 2 0.1", bitsOf(1.0f), 0x3dcccccdu, 10},
      {"0 1 0.1", bitsOf(0.0f), 0x3dcccccdu, 11},
      {"1 0.5 -0.1", bitsOf(1.0f), 0xbdcccccdu, 6},
      {"3 1000 97.5", bitsOf(3.0f), bitsOf(97.5f), 11},
  };
  for (const SweepCase& c : cases) {
    SCOPED_TRACE(c.range);
    TempDir dir;
    RunResult run = runProgram(dir.path(), std::string("s\n") + c.range + "\nn\n");
    expectNormalEnd(run);
    std::vector<std::string> lines = crlfLines(readFile(dir.file("s.rez")));
    std::vector<std::string> values = valueLines(lines);
    ASSERT_EQ(static_cast<int>(values.size()), c.count);
    std::uint32_t x = c.startBits;
    int headers = 0, previousExponent = 1000;
    for (int i = 0; i < c.count; ++i, x = exact::add(x, c.stepBits)) {
      SCOPED_TRACE(values[i]);
      if (x == 0) {
        EXPECT_EQ(values[i].substr(0, 62),
                  "x:   0.000000         0.000000      0             5.960464E-08");
        previousExponent = 0;
        ++headers;
        continue;
      }
      const int e = exponentOf(x);
      if (e != previousExponent) ++headers;
      previousExponent = e;
      EXPECT_EQ(values[i].substr(21, 13), fractionField(x));
      const std::string digits = std::to_string(e);
      EXPECT_EQ(values[i].substr(36, 13), digits + std::string(13 - digits.size(), ' '));
    }
    int separators = 0;
    for (const std::string& line : lines) separators += line == separator;
    EXPECT_EQ(separators, headers + 1);  // the closing one
  }
}

TEST(Sweep, LastValueOfRangesWithInexactSteps) {
  struct Endpoint {
    const char* range;
    const char* lastValue;  // columns 1 to 34 of the last value line
  };
  // 1.9000002146 (fraction .9500001), 1.0000001192 (.5000001), 0.49999991
  // (fraction .9999998).
  const Endpoint cases[] = {
      {"1 2 0.1", "x:   1.900000        0.9500001    "},
      {"0 1 0.1", "x:   1.000000        0.5000001    "},
      {"1 0.5 -0.1", "x:  0.4999999        0.9999998    "},
  };
  for (const Endpoint& c : cases) {
    SCOPED_TRACE(c.range);
    TempDir dir;
    RunResult run = runProgram(dir.path(), std::string("s\n") + c.range + "\nn\n");
    std::vector<std::string> values = valueLines(crlfLines(readFile(dir.file("s.rez"))));
    ASSERT_FALSE(values.empty());
    EXPECT_EQ(values.back().substr(0, 34), c.lastValue);
  }
}

// A step below half an ULP never moves x: the same block is written `count`
// times, with one header.  The count comes from the exact model of
// ((xEnd + xStep) - xStart) / xStep, truncated.
TEST(Sweep, StepBelowHalfAnUlpRepeatsTheValue) {
  const std::uint32_t start = bitsOf(1.0f), end = bitsOf(std::strtof("1.00001", nullptr)),
                      step = bitsOf(std::strtof("1e-9", nullptr));
  const std::uint32_t quotient = exact::divide(exact::subtract(exact::add(end, step), start), step);
  const int count = static_cast<int>(std::bit_cast<float>(quotient));
  ASSERT_GT(count, 10000);
  TempDir dir;
  RunResult run = runProgram(dir.path(), "s\n1 1.00001 1e-9\nn\n");
  expectNormalEnd(run);
  std::vector<std::string> lines = crlfLines(readFile(dir.file("s.rez")));
  std::vector<std::string> values = valueLines(lines);
  ASSERT_EQ(static_cast<int>(values.size()), count);
  for (const std::string& value : values) ASSERT_EQ(value, values.front());
  int separators = 0;
  for (const std::string& line : lines) separators += line == separator;
  EXPECT_EQ(separators, 2);
}

// The first value is subnormal: its ULP is zero, equal to the start value
// of the previous ULP, so it has no header; the next two values have one.
TEST(Sweep, SubnormalStartHasNoHeader) {
  TempDir dir;
  RunResult run = runProgram(dir.path(), "s\n1e-40 1 0.5\nn\n");
  expectNormalEnd(run);
  std::vector<std::string> lines = crlfLines(readFile(dir.file("s.rez")));
  ASSERT_GT(lines.size(), 12u);
  EXPECT_EQ(lines[9], " ");
  EXPECT_EQ(lines[10], "");
  EXPECT_EQ(lines[11].substr(0, 17), "x:  9.9999461E-41");
  std::vector<std::string> values = valueLines(lines);
  ASSERT_EQ(values.size(), 3u);
  EXPECT_EQ(values[1].substr(0, 17), "x:  0.5000000    ");
  EXPECT_EQ(values[2].substr(0, 17), "x:   1.000000    ");
  int separators = 0;
  for (const std::string& line : lines) separators += line == separator;
  EXPECT_EQ(separators, 3);
}

// --- Ranges without values and the STOP ----------------------------------

TEST(Range, CountNotPositiveWritesOnlyTheRangeStart) {
  for (const char* range : {"1 2 -0.1", "1 2 0", "1 NaN 1", "5 1 1"}) {
    SCOPED_TRACE(range);
    TempDir dir;
    RunResult run = runProgram(dir.path(), std::string("r\n") + range + "\nn\n");
    expectNormalEnd(run);
    EXPECT_EQ(run.out, normalConsole(1, "r.rez"));
    EXPECT_EQ(readFile(dir.file("r.rez")), std::string(preamble) + " \r\n" + separator + "\r\n");
  }
}

TEST(Range, ZeroEndStopsSilentlyWithoutKeyWait) {
  for (const char* range : {"1 0 1", "1 -0 1", "0 0 0", "7 0.0e5 /"}) {
    SCOPED_TRACE(range);
    TempDir dir;
    RunResult run = runProgram(dir.path(), std::string("z\n") + range + "\n");
    expectNormalEnd(run);
    EXPECT_EQ(run.out, namePrompt + rangePrompt);
    EXPECT_EQ(readFile(dir.file("z.rez")), preamble);
  }
}

TEST(Range, ZeroEndAfterARangeKeepsItWithoutClosingSeparator) {
  TempDir dir;
  RunResult oneRange = runProgram(dir.path(), "a\n1 1 1\nn\n");
  const std::string complete = readFile(dir.file("a.rez"));
  RunResult stopped = runProgram(dir.path(), "a\n1 1 1\ny\n1 0 1\n");
  expectNormalEnd(stopped);
  ASSERT_GT(complete.size(), separator.size() + 2);
  EXPECT_EQ(readFile(dir.file("a.rez")),
            complete.substr(0, complete.size() - separator.size() - 2));
}

// --- Replies and file names ---------------------------------------------------

TEST(Reply, OnlyALeadingYOrYContinues) {
  struct ReplyCase {
    const char* reply;
    bool continues;
  };
  const ReplyCase cases[] = {
      {"yes", true}, {"Y", true},  {"y,n", true},  {" y", false},
      {"", false},   {"n", false}, {"\ty", false},
  };
  for (const ReplyCase& c : cases) {
    SCOPED_TRACE(std::string("reply [") + c.reply + "]");
    TempDir dir;
    RunResult run = runProgram(dir.path(), std::string("q\n1 1 1\n") + c.reply + "\n2 2 1\nn\n");
    expectNormalEnd(run);
    EXPECT_EQ(run.out, normalConsole(c.continues ? 2 : 1, "q.rez"));
    EXPECT_EQ(valueLines(crlfLines(readFile(dir.file("q.rez")))).size(), c.continues ? 2u : 1u);
  }
}

// 258 characters: the shown name keeps ".r"; the opened name is the first
// 256 characters.  A directory prefix keeps the last component within the
// file system's 255-character limit.
TEST(FileName, LongAnswerIsCutAsShownAndAsOpened) {
  TempDir dir;
  ASSERT_EQ(mkdir(dir.file("sub").c_str(), 0777), 0);
  const std::string answer = "sub/" + std::string(254, 'a');
  RunResult run = runProgram(dir.path(), answer + "\n1 0 1\n");
  expectNormalEnd(run);
  EXPECT_EQ(readFile(dir.file("sub/" + std::string(252, 'a'))), preamble);

  RunResult shown = runProgram(dir.path(), answer + "\n1 1 1\nn\n");
  expectNormalEnd(shown);
  EXPECT_EQ(shown.out, normalConsole(1, answer + ".r"));
}

// Only trailing blanks go; the opened name also loses leading blanks, the
// shown one keeps them; tabs are ordinary characters.
TEST(FileName, BlanksOfTheAnswer) {
  struct NameCase {
    const char* answer;
    const char* shown;
    const char* opened;
  };
  const NameCase cases[] = {
      {"  lead  ", "  lead.rez", "lead.rez"},
      {"", ".rez", ".rez"},
      {"tab\t", "tab\t.rez", "tab\t.rez"},
      {"in ner", "in ner.rez", "in ner.rez"},
  };
  for (const NameCase& c : cases) {
    SCOPED_TRACE(std::string("answer [") + c.answer + "]");
    TempDir dir;
    RunResult run = runProgram(dir.path(), std::string(c.answer) + "\n1 1 1\nn\n");
    expectNormalEnd(run);
    EXPECT_EQ(run.out, normalConsole(1, c.shown));
    EXPECT_EQ(valueLines(crlfLines(readFile(dir.file(c.opened)))).size(), 1u);
  }
}

TEST(FileName, ExistingLongerFileIsReplaced) {
  TempDir dir;
  program::writeFile(dir.file("old.rez"), std::string(5000, 'x'));
  RunResult run = runProgram(dir.path(), "old\n1 0 1\n");
  expectNormalEnd(run);
  EXPECT_EQ(readFile(dir.file("old.rez")), preamble);
}

// --- Errors ---------------------------------------------------------------------

// The report line, then the traceback header right after it.
void expectReport(const RunResult& run, const std::string& line, int status) {
  EXPECT_FALSE(run.timedOut);
  EXPECT_TRUE(run.exited);
  EXPECT_EQ(run.exitCode, status);
  EXPECT_EQ(reportLine(run.err), line);
  std::size_t at = run.err.find(line);
  ASSERT_NE(at, std::string::npos) << run.err;
  EXPECT_EQ(run.err.substr(at + line.size(), tracebackHeader.size()), tracebackHeader);
  EXPECT_EQ(run.err.find("terminated abnormally"), std::string::npos) << run.err;
}

std::string conin(int message, const std::string& text) {
  return "runerr: severe (" + std::to_string(message) + "): " + text + ", unit -4, file CONIN$\r\n";
}

TEST(Errors, ConsoleInputFailuresEndTheRunWithTheirMessage) {
  struct InputCase {
    const char* input;
    int message;
    const char* text;
    bool fileExpected;
  };
  const InputCase cases[] = {
      {"", 24, "end-of-file during read", false},
      {"e\n", 24, "end-of-file during read", true},
      {"e\n1 2", 24, "end-of-file during read", true},
      {"e\n1 x 3\n", 59, "list-directed I/O syntax error", true},
      {"e\n1e39 0 1\n", 64, "input conversion error", true},
      {"e\n1 1 1\n", 24, "end-of-file during read", true},
  };
  for (const InputCase& c : cases) {
    SCOPED_TRACE(c.input);
    TempDir dir;
    RunResult run = runProgram(dir.path(), c.input);
    expectReport(run, conin(c.message, c.text), c.message);
    EXPECT_EQ(fileExists(dir.file("e.rez")), c.fileExpected);
    if (c.fileExpected) {
      EXPECT_EQ(readFile(dir.file("e.rez")).substr(0, std::string(preamble).size()), preamble);
    }
  }
}

TEST(Errors, BadRangeKeepsTheEarlierRangesInTheFile) {
  TempDir dir;
  runProgram(dir.path(), "k\n1 2 0.5\nn\n");
  std::string complete = readFile(dir.file("k.rez"));
  RunResult run = runProgram(dir.path(), "k\n1 2 0.5\ny\n1 x 3\n");
  expectReport(run, conin(59, "list-directed I/O syntax error"), 59);
  EXPECT_EQ(run.out, namePrompt + rangePrompt + question + rangePrompt);
  EXPECT_EQ(readFile(dir.file("k.rez")),
            complete.substr(0, complete.size() - separator.size() - 2));
}

// Every refused open shows the system's text first, as every other report
// with a system error does: the message alone cannot tell the causes that
// it groups apart.
TEST(Errors, RefusedOpenShowsTheSystemsTextThenItsMessage) {
  struct Refusal {
    const char* what;
    std::string name;  // the answer to the name prompt
    std::function<void(const TempDir&)> arrange;
    std::string systemLine, message;  // the report's first two lines; @ is the file
  };
  const std::string longName(252, 'n');  // with .rez one more than a name may have
  const Refusal refusals[] = {
      {"a missing directory", "nodir/t", [](const TempDir&) {}, "runerr: No such file or directory\r\n",
       "runerr: severe (29): file not found, unit 1, file @\r\n"},
      {"a directory of that name", "d", [](const TempDir& dir) { mkdir(dir.file("d.rez").c_str(), 0755); },
       "runerr: Is a directory\r\n", "runerr: severe (43): file name specification error, unit 1, file @\r\n"},
      {"a name too long", longName, [](const TempDir&) {}, "runerr: File name too long\r\n",
       "runerr: severe (43): file name specification error, unit 1, file @\r\n"},
      {"a socket", "s",
       [](const TempDir& dir) {
         const int s = socket(AF_UNIX, SOCK_STREAM, 0);
         sockaddr_un address{};
         address.sun_family = AF_UNIX;
         const std::string path = dir.file("s.rez");
         std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
         ASSERT_EQ(bind(s, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
         close(s);
       },
       "runerr: No such device or address\r\n", "runerr: severe (42): no such device, unit 1, file @\r\n"},
  };
  for (const Refusal& r : refusals) {
    SCOPED_TRACE(r.what);
    TempDir dir;
    r.arrange(dir);
    RunResult run = runProgram(dir.path(), r.name + "\n1 1 1\nn\n");
    // A path longer than a unit's name may be is shown as typed.
    const std::string path = dir.file(r.name + ".rez");
    std::string message = r.message;
    message.replace(message.find('@'), 1, path.size() <= 256 ? path : r.name + ".rez");
    expectReport(run, message, std::stoi(message.substr(message.find('(') + 1)));
    EXPECT_EQ(run.err.rfind(r.systemLine + message, 0), 0u) << run.err;
    EXPECT_EQ(run.out, namePrompt);
  }
}

TEST(Errors, ReadOnlyResultsFileKeepsItsContent) {
  // Root may write any file: as root, the program runs as the user nobody.
  const bool root = geteuid() == 0;
  if (root && access("/usr/bin/setpriv", X_OK) != 0)
    GTEST_SKIP() << "running as root, and setpriv is needed to drop privileges";
  TempDir dir;
  const std::string path = dir.file("ro.rez");
  program::writeFile(path, "old content\n");
  ASSERT_EQ(chmod(path.c_str(), 0444), 0);
  RunOptions nobody;
  nobody.asNobody = root;
  RunResult run = runProgram(dir.path(), "ro\n1 1 1\nn\n", nobody);
  expectReport(run, "runerr: severe (47): write to READONLY file, unit 1, file " + path + "\r\n",
               47);
  EXPECT_EQ(readFile(path), "old content\n");
}

// A FIFO that the user may not write is refused as a read-only file is,
// at its first record, without the read-only open waiting for a writer
// that never comes.
TEST(Errors, ReadOnlyFifoGives47WithoutWaiting) {
  const bool root = geteuid() == 0;
  if (root && access("/usr/bin/setpriv", X_OK) != 0)
    GTEST_SKIP() << "running as root, and setpriv is needed to drop privileges";
  TempDir dir;
  const std::string path = dir.file("ro.rez");
  ASSERT_EQ(mkfifo(path.c_str(), 0444), 0);
  ASSERT_EQ(chmod(path.c_str(), 0444), 0);  // whatever the umask
  RunOptions nobody;
  nobody.asNobody = root;
  RunResult run = runProgram(dir.path(), "ro\n1 1 1\nn\n", nobody);
  expectReport(run, "runerr: severe (47): write to READONLY file, unit 1, file " + path + "\r\n", 47);
}

// A new results file in a directory that the user may not write: the
// refused access is the cause (9), not the missing file that the read-only
// retry then finds, and nothing is created.
TEST(Errors, NewFileInADirectoryTheUserMayNotWriteIsPermissionDenied) {
  const bool root = geteuid() == 0;
  if (root && access("/usr/bin/setpriv", X_OK) != 0)
    GTEST_SKIP() << "running as root, and setpriv is needed to drop privileges";
  TempDir dir;
  ASSERT_EQ(chmod(dir.path().c_str(), 0555), 0);  // no one but root may write it
  RunOptions nobody;
  nobody.asNobody = root;
  RunResult run = runProgram(dir.path(), "new\n1 1 1\nn\n", nobody);
  chmod(dir.path().c_str(), 0755);  // so that the directory can be cleaned up
  const std::string message =
      "runerr: severe (9): permission to access file denied, unit 1, file " + dir.file("new.rez") + "\r\n";
  expectReport(run, message, 9);
  EXPECT_EQ(run.err.rfind("runerr: Permission denied\r\n" + message, 0), 0u) << run.err;
  EXPECT_EQ(run.out, namePrompt);
  EXPECT_TRUE(std::filesystem::is_empty(dir.path())) << "something was created in " << dir.path();
}

TEST(Errors, FullDeviceGivesTheSystemErrorLineThenWriteError) {
  if (access("/dev/full", W_OK) != 0) GTEST_SKIP() << "no writable /dev/full here";
  TempDir dir;
  ASSERT_EQ(symlink("/dev/full", dir.file("full.rez").c_str()), 0);
  RunResult run = runProgram(dir.path(), "full\n1 1 1\nn\n");
  const std::string line =
      "runerr: severe (38): error during write, unit 1, file " + dir.file("full.rez") + "\r\n";
  expectReport(run, line, 38);
  EXPECT_EQ(run.err.rfind("runerr: No space left on device\r\n" + line, 0), 0u) << run.err;
}

TEST(Errors, ClosedStandardOutputIsWriteErrorOnTheConsole) {
  TempDir dir;
  RunOptions closed;
  closed.closedOutput = true;
  RunResult run = runProgram(dir.path(), "c\n1 1 1\nn\n", closed);
  const std::string line = "runerr: severe (38): error during write, unit -1, file CONOUT$\r\n";
  expectReport(run, line, 38);
  EXPECT_EQ(run.err.rfind("runerr: Broken pipe\r\n" + line, 0), 0u) << run.err;
}

// An interrupt in the middle of a long sweep: status 0, the report of the
// control thread, and a results file made of whole records only (the last
// one may be a probe part left open for its verdict).
TEST(ControlEvents, InterruptDuringASweepKeepsWholeRecords) {
  TempDir dir;
  RunOptions interrupt;
  interrupt.signalWhenFile = "i.rez";
  interrupt.signalAfterBytes = 100000;
  interrupt.signal = SIGINT;
  RunResult run = runProgram(dir.path(), "i\n1 2 1e-6\nn\n", interrupt);
  EXPECT_FALSE(run.timedOut);
  EXPECT_TRUE(run.exited);
  EXPECT_EQ(run.exitCode, 0);
  EXPECT_EQ(reportLine(run.err),
            "runerr: error (200): program aborting due to control-C event\r\n");
  const std::string content = readFile(dir.file("i.rez"));
  ASSERT_GT(content.size(), 100000u);
  EXPECT_EQ(content.substr(0, std::string(preamble).size()), preamble);
  const std::size_t lastEnd = content.rfind("\r\n");
  const std::string rest = content.substr(lastEnd + 2);
  if (!rest.empty()) {
    EXPECT_EQ(rest.size(), 34u) << rest;
    EXPECT_TRUE(rest.rfind("x1:", 0) == 0 || rest.rfind("x2:", 0) == 0 || rest.rfind("x3:", 0) == 0)
        << rest;
  }
  for (const std::string& line : crlfLines(content.substr(0, lastEnd + 2))) {
    const bool known = line.empty() || line == " " || line == separator ||
                       line.rfind("x", 0) == 0 || line.rfind("      x", 0) == 0 ||
                       content.find(line) < std::string(preamble).size();
    EXPECT_TRUE(known) << line;
    if (line.rfind("x1:", 0) == 0 || line.rfind("x2:", 0) == 0 || line.rfind("x3:", 0) == 0) {
      EXPECT_GE(line.size(), 41u) << line;  // the verdict is there
    }
  }
}

// A frame of the program's own image resolves to one of its routines.
TEST(Errors, TracebackAddressesResolveInTheProgramImage) {
  const std::string addr2line = ULPX_ADDR2LINE;
  if (system(("command -v '" + addr2line + "' >/dev/null 2>&1").c_str()) != 0)
    GTEST_SKIP() << addr2line << " not installed";
  TempDir dir;
  RunResult run = runProgram(dir.path(), "");
  std::vector<std::string> resolved;
  std::size_t start = 0;
  for (std::size_t end; (end = run.err.find('\n', start)) != std::string::npos; start = end + 1) {
    std::string frame = run.err.substr(start, end - start);
    if (frame.rfind("ulpexplore ", 0) != 0) continue;
    std::string address = frame.substr(19, frame.find(' ', 19) - 19);
    std::string command = "'" + addr2line + "' -f -e '" + ULPX_PROGRAM + "' 0x" + address;
    FILE* pipe = popen(command.c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    char name[4096] = {};
    if (std::fgets(name, sizeof name, pipe) == nullptr) name[0] = '\0';
    pclose(pipe);
    resolved.push_back(name);
  }
  ASSERT_GE(resolved.size(), 2u) << run.err;
  for (const std::string& name : resolved) EXPECT_NE(name.substr(0, 2), "??") << run.err;
  bool mainSeen = false;
  for (const std::string& name : resolved) mainSeen |= name == "main\n";
  EXPECT_TRUE(mainSeen) << run.err;
}

}  // namespace
