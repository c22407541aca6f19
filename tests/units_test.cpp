// The record layer on real files, pipes and devices: opening and replacing
// the results file, its name rules, the read-only fallbacks and the failure
// numbers, records left open, closing from another thread, and the end of
// the run.  Every case runs in a forked child: the units are process state.
#include <atomic>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/time.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include "tests/support/failing_calls.h"
#include "tests/support/output_testing.h"
#include "textio/units/open_refusal.h"
#include "textio/units/record_buffer.h"
#include "textio/testing/records.h"
#include "textio/units.h"

using namespace outputtest;
using textio::openResults;
using textio::putRecord;
using textio::resultsUnit;

namespace {

std::string name260(const std::string& name) { return padded260(name); }

std::string put(std::string_view text, bool leaveOpen = false) {
  return describe(putRecord(resultsUnit, text.data(), text.size(), leaveOpen));
}

struct Piece {
  std::string_view text;
  bool leaveOpen = false;
};

// Opens the results file, then writes the records in order: the outcome of
// each step, separated by blanks.
std::string openAndPut(std::string_view raw260, std::initializer_list<Piece> records) {
  std::string said = describe(openResults(raw260));
  for (const Piece& record : records) said += " " + put(record.text, record.leaveOpen);
  return said;
}

// --- replacing the results file ---------------------------------------

TEST(ResultsFile, ExistingLongerFileEndsUpHoldingExactlyTheNewRecords) {
  TempDir dir;
  std::string path = dir / "old.rez";
  writeFile(path, std::string(5000, 'o') + "\r\nold tail\r\n");
  ChildResult r = inChild([&] {
    return openAndPut(name260(path), {{"first"}, {"second", true}, {"third"}});
  });
  EXPECT_EQ(r.said, "0 0 0 0");
  EXPECT_EQ(readFile(path), "first\r\nsecondthird\r\n");
}

TEST(ResultsFile, MissingFileIsCreatedWithModeFromUmask) {
  TempDir dir;
  std::string path = dir / "new.rez";
  ChildResult r = inChild([&] {
    umask(027);
    return openAndPut(name260(path), {{"x"}});
  });
  EXPECT_EQ(r.said, "0 0");
  EXPECT_EQ(readFile(path), "x\r\n");
  struct stat status {};
  ASSERT_EQ(stat(path.c_str(), &status), 0);
  EXPECT_EQ(status.st_mode & 0777, 0640u);
}

TEST(ResultsFile, OpenAloneKeepsTheOldContent) {
  TempDir dir;
  std::string path = dir / "kept.rez";
  writeFile(path, "old\r\n");
  ChildResult r = inChild([&] { return describe(openResults(name260(path))); });
  EXPECT_EQ(r.said, "0");
  EXPECT_EQ(readFile(path), "old\r\n");
}

TEST(ResultsFile, RecordsReachTheFileAtOnce) {
  TempDir dir;
  std::string path = dir / "now.rez";
  ChildResult r = inChild([&] {
    std::string said = openAndPut(name260(path), {{"one"}});
    said += " [" + readFile(path) + "]";  // read through another descriptor, before any close
    said += " " + put("two", true);
    said += " [" + readFile(path) + "]";
    return said;
  });
  EXPECT_EQ(r.said, "0 0 [one\r\n] 0 [one\r\ntwo]");
}

TEST(ResultsFile, NamesLoseLeadingBlanksAndTrailingBlanksAndNuls) {
  TempDir dir;
  ChildResult r = inChild([&] {
    if (chdir(dir.path().c_str()) != 0) return std::string("chdir");
    std::string raw = "   lead.rez  " + std::string(5, '\0');
    raw += std::string(260 - raw.size(), ' ');
    std::string said = openAndPut(raw, {{"x"}});
    return said + " " + std::string(textio::unitName(resultsUnit));
  });
  EXPECT_EQ(r.said, "0 0 " + dir.path() + "/lead.rez");
  EXPECT_EQ(readFile(dir / "lead.rez"), "x\r\n");
}

TEST(ResultsFile, UnitNameIsTheAbsolutePathWithoutDotComponents) {
  TempDir dir;
  ChildResult r = inChild([&] {
    if (chdir(dir.path().c_str()) != 0) return std::string("chdir");
    mkdir("sub", 0755);
    std::string said = describe(openResults(name260("./sub//./n.rez")));
    return said + " " + std::string(textio::unitName(resultsUnit));
  });
  EXPECT_EQ(r.said, "0 " + dir.path() + "/sub/n.rez");
}

// An answer of n characters: from 253 on the 256-character cut eats the
// extension from its end; the path is relative to a short directory, and
// its components stay within the system's 255-byte limit.
TEST(ResultsFile, NameIsCutAfter256Characters) {
  struct Case {
    std::size_t answerLength;
    std::string kept;  // what is left of ".rez"
  };
  const Case cases[] = {{252, ".rez"}, {253, ".re"}, {254, ".r"}, {255, "."}, {256, ""}, {259, ""}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.answerLength);
    TempDir dir;
    std::string answer = "d/" + std::string(c.answerLength - 2, 'n');
    std::string expected = c.answerLength >= 256 ? answer.substr(0, 256) : answer + c.kept;
    ChildResult r = inChild([&] {
      if (chdir(dir.path().c_str()) != 0 || mkdir("d", 0755) != 0) return std::string("setup");
      std::string raw = (answer + ".rez").substr(0, 260);
      raw += std::string(260 - raw.size(), ' ');
      std::string said = openAndPut(raw, {{"r"}});
      // The absolute path does not fit in 256 characters: the name as given.
      return said + " " + std::string(textio::unitName(resultsUnit));
    });
    EXPECT_EQ(r.said, "0 0 " + expected);
    EXPECT_EQ(readFile(dir / expected), "r\r\n");
  }
}

// --- failures of the open ---------------------------------------------

// The name a report gives for a refused name: the absolute form of the name
// as far as a NUL; none for an empty name.
std::string shownName(const std::string& name) {
  std::string given = name.substr(0, name.find('\0'));
  if (given.empty() || given.front() == '/') return given;
  char cwd[4096];
  std::string path = std::string(getcwd(cwd, sizeof cwd)) + "/" + given;
  return path.size() <= 256 ? path : given;
}

struct OpenFailure {
  const char* what;
  std::function<std::string(const TempDir&)> prepare;  // returns the name to open
  std::string expected;
};

TEST(ResultsFile, OpenFailuresGiveTheirMessageNumbers) {
  const OpenFailure cases[] = {
      {"missing directory (ENOENT)", [](const TempDir& d) { return d / "nodir/x.rez"; }, "29/ENOENT"},
      {"a file used as a directory (ENOTDIR)",
       [](const TempDir& d) {
         writeFile(d / "plain", "");
         return d / "plain/x.rez";
       },
       "29/ENOTDIR"},
      {"a directory (EISDIR)", [](const TempDir& d) { return d.path(); }, "43/EISDIR"},
      {"a component longer than 255 bytes (ENAMETOOLONG)",
       [](const TempDir&) { return std::string(256, 'z'); }, "43/ENAMETOOLONG"},
      {"a symbolic-link loop (ELOOP)",
       [](const TempDir& d) {
         symlink((d / "b").c_str(), (d / "a").c_str());
         symlink((d / "a").c_str(), (d / "b").c_str());
         return d / "a";
       },
       "43/ELOOP"},
      {"a socket (ENXIO)",
       [](const TempDir& d) {
         int s = socket(AF_UNIX, SOCK_STREAM, 0);
         sockaddr_un address{};
         address.sun_family = AF_UNIX;
         std::string path = d / "sock";
         path.copy(address.sun_path, sizeof address.sun_path - 1);
         bind(s, reinterpret_cast<sockaddr*>(&address), sizeof address);
         return path;
       },
       "42/ENXIO"},
      {"a name of blanks only", [](const TempDir&) { return std::string(); }, "43"},
      {"a NUL inside the name", [](const TempDir& d) { return d / std::string("a\0b", 3); }, "43"},
  };
  for (const OpenFailure& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    std::string name = c.prepare(dir);
    ChildResult r = inChild([&] {
      textio::Condition opened = openResults(name260(name));
      std::string said = describe(opened) + " unit " + std::to_string(opened.unit) + " ";
      said += std::string(textio::unitName(resultsUnit)) == shownName(name) ? "named " : "misnamed ";
      return said + put("x");
    });
    EXPECT_EQ(r.said, c.expected + " unit 1 named 38/EBADF");
  }
}

// The message for each pair of refusals (read-write open, read-only retry;
// 0: no retry): the retry's error never hides the first refusal's cause,
// and the error that decided goes with the message, for its text.
TEST(ResultsFile, RefusalPairsGiveTheFirstRefusalsCause) {
  struct Case {
    int first, retry;
    int message, osError;
  };
  const Case cases[] = {
      {ENOENT, 0, 29, ENOENT},           {ENOTDIR, 0, 29, ENOTDIR},       {EISDIR, 0, 43, EISDIR},
      {ENAMETOOLONG, 0, 43, ENAMETOOLONG}, {ENXIO, 0, 42, ENXIO},         {EMFILE, 0, 30, EMFILE},
      {EACCES, ENOENT, 9, EACCES},       {EACCES, ENOTDIR, 9, EACCES},    {EACCES, EACCES, 9, EACCES},
      {EACCES, EMFILE, 9, EACCES},       {EPERM, ENOENT, 9, EPERM},       {EROFS, ENOENT, 9, EROFS},
      {EROFS, EIO, 9, EROFS},            {ETXTBSY, EACCES, 9, EACCES},    {ETXTBSY, ENOENT, 30, ETXTBSY},
      {EBUSY, ENOENT, 30, EBUSY},        {EBUSY, EMFILE, 30, EBUSY},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(strerrorname_np(c.first)) + " then " + (c.retry ? strerrorname_np(c.retry) : "no retry"));
    textio::Condition refused = textio::units::openRefusal(c.first, c.retry);
    EXPECT_EQ(refused.message, c.message);
    EXPECT_EQ(refused.unit, resultsUnit);
    EXPECT_EQ(refused.osError, c.osError);
  }
}

TEST(ResultsFile, TooManyOpenFilesGives30WithErrno) {
  TempDir dir;
  ChildResult r = inChild([&] {
    int highest = dup(0);
    rlimit limit{static_cast<rlim_t>(highest), static_cast<rlim_t>(highest)};
    setrlimit(RLIMIT_NOFILE, &limit);
    return describe(openResults(name260(dir / "x.rez")));
  });
  EXPECT_EQ(r.said, "30/EMFILE");
}

TEST(ResultsFile, MissingDirectoryReportsTheAbsoluteName) {
  TempDir dir;
  ChildResult r = inChild([&] {
    if (chdir(dir.path().c_str()) != 0) return std::string("chdir");
    std::string said = describe(openResults(name260("nodir/x.rez")));
    return said + " " + std::string(textio::unitName(resultsUnit));
  });
  EXPECT_EQ(r.said, "29/ENOENT " + dir.path() + "/nodir/x.rez");
}

// --- read-only fallbacks ------------------------------------------------

TEST(ResultsFile, ReadOnlyFileAsNonRootGives47AtFirstWriteAndKeepsItsContent) {
  TempDir dir;
  std::string path = readOnlyFile(dir, "ro.rez", "old content\r\n");
  ChildResult r = inChild([&] {
    if (!becomeNobody()) return std::string("no-privilege-drop");
    return openAndPut(name260(path), {{"new"}});
  });
  if (r.said == "no-privilege-drop") GTEST_SKIP() << "cannot become user 65534 here";
  EXPECT_EQ(r.said, "0 47");
  EXPECT_EQ(readFile(path), "old content\r\n");
}

TEST(ResultsFile, UnreadableFileAsNonRootGives9) {
  TempDir dir;
  chmod(dir.path().c_str(), 0755);
  std::string path = dir / "secret.rez";
  writeFile(path, "old\r\n");
  chmod(path.c_str(), 0000);
  ChildResult r = inChild([&] {
    if (!becomeNobody()) return std::string("no-privilege-drop");
    return describe(openResults(name260(path)));
  });
  if (r.said == "no-privilege-drop") GTEST_SKIP() << "cannot become user 65534 here";
  EXPECT_EQ(r.said, "9/EACCES");
  EXPECT_EQ(readFile(path), "old\r\n");
}

// A new results file that an unprivileged user may not create: the
// read-write open is refused for access, and the read-only retry that
// follows finds no such file (or is refused again).  The refusal is the
// cause, so the report is 9, never "file not found"; nothing is created.
TEST(ResultsFile, NewFileWhereCreatingIsRefusedAsNonRootGives9AndCreatesNothing) {
  struct Case {
    const char* what;
    const char* directoryMode;  // of the directory the file would go in
    const char* name;           // the file, relative to the test's directory
  };
  const Case cases[] = {
      {"a directory the user may not write (EACCES, then ENOENT)", "0755", "x.rez"},
      {"below a directory the user may not search (EACCES, then EACCES)", "0700", "closed/x.rez"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    std::string inner = std::string(c.name).find('/') != std::string::npos ? dir / "closed" : dir.path();
    if (inner != dir.path()) mkdir(inner.c_str(), 0755);
    chmod(dir.path().c_str(), 0755);
    chmod(inner.c_str(), static_cast<mode_t>(std::strtol(c.directoryMode, nullptr, 8)));
    std::string path = dir / c.name;
    ChildResult r = inChild([&] {
      if (!becomeNobody()) return std::string("no-privilege-drop");
      std::string said = describe(openResults(name260(path)));
      said += " " + std::string(textio::unitName(resultsUnit));
      return said + " " + put("x");
    });
    if (r.said == "no-privilege-drop") GTEST_SKIP() << "cannot become user 65534 here";
    EXPECT_EQ(r.said, "9/EACCES " + path + " 38/EBADF");
    EXPECT_TRUE(std::filesystem::is_empty(inner)) << "something was created in " << inner;
  }
}

// A file that another process holds for writing (here: a program being
// run, ETXTBSY) is opened for reading only, and left as it is.
TEST(ResultsFile, FileHeldByARunningProgramIsReadOnly) {
  TempDir dir;
  std::string path = dir / "running.rez";
  writeFile(path, readFile("/bin/sleep"));
  chmod(path.c_str(), 0755);
  pid_t runner = fork();
  ASSERT_GE(runner, 0);
  if (runner == 0) {
    execl(path.c_str(), "sleep", "10", static_cast<char*>(nullptr));
    _exit(127);
  }
  usleep(100000);
  int probe = open(path.c_str(), O_RDWR | O_CLOEXEC);
  int refusal = errno;
  if (probe >= 0) close(probe);
  if (probe >= 0 || refusal != ETXTBSY) {
    kill(runner, SIGKILL);
    waitpid(runner, nullptr, 0);
    GTEST_SKIP() << "this system lets a running program's file be opened for writing";
  }
  std::string before = readFile(path);
  ChildResult r = inChild([&] { return openAndPut(name260(path), {{"x"}}); });
  kill(runner, SIGKILL);
  waitpid(runner, nullptr, 0);
  EXPECT_EQ(r.said, "0 47");
  EXPECT_TRUE(readFile(path) == before);
}

// Two runs on one results file: the second finds it locked, connects
// read-only, fails its first write with 47 and leaves the first run's
// records alone.
TEST(ResultsFile, SecondRunOnALockedFileIsReadOnly) {
  TempDir dir;
  std::string path = dir / "shared.rez";
  writeFile(path, "before both runs, longer than what follows\r\n");
  int ready[2], go[2];
  ASSERT_EQ(pipe(ready), 0);
  ASSERT_EQ(pipe(go), 0);
  pid_t first = fork();
  ASSERT_GE(first, 0);
  if (first == 0) {
    alarm(20);
    bool ok = !openResults(name260(path)) && put("first") == "0";
    char byte = ok ? 'y' : 'n';
    (void)!write(ready[1], &byte, 1);
    (void)!read(go[0], &byte, 1);
    _exit(ok && put("first again") == "0" ? 0 : 1);
  }
  char byte = 0;
  ASSERT_EQ(read(ready[0], &byte, 1), 1);
  EXPECT_EQ(byte, 'y');
  ChildResult second = inChild([&] { return openAndPut(name260(path), {{"second"}}); });
  EXPECT_EQ(second.said, "0 47");
  ASSERT_EQ(write(go[1], "g", 1), 1);
  int status = 0;
  waitpid(first, &status, 0);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  EXPECT_EQ(readFile(path), "first\r\nfirst again\r\n");
  // Once the first run has ended the file is free again.
  ChildResult third = inChild([&] { return openAndPut(name260(path), {{"third"}}); });
  EXPECT_EQ(third.said, "0 0");
  EXPECT_EQ(readFile(path), "third\r\n");
}

// --- write failures -----------------------------------------------------

TEST(ResultsFile, LinkToDevFullGives38WithEnospc) {
  TempDir dir;
  std::string path = dir / "full.rez";
  ASSERT_EQ(symlink("/dev/full", path.c_str()), 0);
  ChildResult r = inChild([&] { return openAndPut(name260(path), {{"x"}}); });
  EXPECT_EQ(r.said, "0 38/ENOSPC");
}

// A device is never truncated: ftruncate on /dev/null would fail (EINVAL)
// and turn the first record into a 38.
TEST(ResultsFile, LinkToDevNullTakesRecordsWithoutTruncation) {
  TempDir dir;
  std::string path = dir / "null.rez";
  ASSERT_EQ(symlink("/dev/null", path.c_str()), 0);
  ChildResult r = inChild([&] { return openAndPut(name260(path), {{"x"}, {"y"}}); });
  EXPECT_EQ(r.said, "0 0 0");
}

// A FIFO with its reader there: the open goes through at once, and the
// record reaches the reader whole.
TEST(ResultsFile, FifoIsWrittenWithoutTruncation) {
  TempDir dir;
  std::string path = dir / "fifo.rez";
  ASSERT_EQ(mkfifo(path.c_str(), 0644), 0);
  ChildResult r = inChild([&] {
    int reader = open(path.c_str(), O_RDONLY | O_NONBLOCK);
    std::string said = openAndPut(name260(path), {{"through"}});
    char got[32] = {};
    ssize_t n = read(reader, got, sizeof got);
    return said + " " + std::string(got, n > 0 ? static_cast<std::size_t>(n) : 0);
  });
  EXPECT_EQ(r.said, "0 0 through\r\n");
}

TEST(ConsoleOutput, ClosedPipeGives38WithEpipe) {
  ChildResult r = inChild([] {
    int ends[2];
    if (pipe(ends) != 0) return std::string("pipe");
    close(ends[0]);
    dup2(ends[1], STDOUT_FILENO);
    if (textio::setUpUnits()) return std::string("console device refused");
    textio::Condition c = putRecord(textio::consoleOutputUnit, "x", 1, false);
    return describe(c) + " unit " + std::to_string(c.unit);
  });
  EXPECT_EQ(r.said, "38/EPIPE unit -1");
}

// A record larger than a pipe holds, read slowly on the other side: the
// system takes it in pieces (short writes on a non-blocking pipe, calls
// interrupted by a signal on a blocking one) and every byte arrives once,
// in order, with one terminator.
TEST(ConsoleOutput, ShortAndInterruptedWritesLoseNothing) {
  for (bool nonBlocking : {true, false}) {
    SCOPED_TRACE(nonBlocking ? "non-blocking pipe" : "blocking pipe, signals arriving");
    ChildResult r = inChild([&] {
      int ends[2];
      if (pipe(ends) != 0) return std::string("pipe");
      dup2(ends[1], STDOUT_FILENO);
      close(ends[1]);
      if (nonBlocking) fcntl(STDOUT_FILENO, F_SETFL, O_NONBLOCK);
      struct sigaction tick {};
      tick.sa_handler = [](int) {};  // no SA_RESTART: writes are interrupted
      sigaction(SIGALRM, &tick, nullptr);
      itimerval every{{0, 500}, {0, 500}};
      setitimer(ITIMER_REAL, &every, nullptr);
      std::string received;
      std::thread reader([&] {
        char chunk[1000];
        for (ssize_t n; (n = read(ends[0], chunk, sizeof chunk)) != 0;) {
          if (n > 0) received.append(chunk, static_cast<std::size_t>(n));
          usleep(50);
        }
      });
      std::string record;
      for (int i = 0; record.size() < 300000; ++i) record += std::to_string(i) + ",";
      std::string said = describe(putRecord(textio::consoleOutputUnit, record.data(), record.size(), false));
      itimerval off{};
      setitimer(ITIMER_REAL, &off, nullptr);
      close(STDOUT_FILENO);
      reader.join();
      return said + (received == record + "\r\n" ? " intact" : " damaged");
    });
    EXPECT_EQ(r.said, "0 intact");
  }
}

TEST(ConsoleOutput, RecordLeftOpenIsContinuedOnTheSameLine) {
  ChildResult r = inChild([] {
    std::string said = describe(putRecord(textio::consoleOutputUnit, "Prompt: ", 8, true));
    return said + " " + describe(putRecord(textio::consoleOutputUnit, "next", 4, false));
  });
  EXPECT_EQ(r.said, "0 0");
  EXPECT_EQ(r.console, "Prompt: next\r\n");
}

TEST(ConsoleOutput, WritingBeforeTheResultsFileIsOpenFails) {
  ChildResult r = inChild([] { return put("x"); });
  EXPECT_EQ(r.said, "38/EBADF");
}

// A standard stream closed at start-up: the results file must not take its
// descriptor, or console output would land in the results file.
TEST(ResultsFile, DoesNotTakeTheDescriptorOfAClosedStandardStream) {
  TempDir dir;
  std::string path = dir / "low.rez";
  ChildResult r = inChild([&] {
    close(STDOUT_FILENO);
    std::string said = openAndPut(name260(path), {{"results"}});
    return said + " " + describe(putRecord(textio::consoleOutputUnit, "console", 7, false));
  });
  EXPECT_EQ(r.said, "0 0 38/EBADF");
  EXPECT_EQ(readFile(path), "results\r\n");
}

// --- the record buffer ------------------------------------------------

// Room made at any position: the characters fit after it, what was placed
// stays, and every byte past it is blank, the two spare bytes for the
// terminator included.  A buffer that has the room keeps its size.
TEST(RecordBuffer, MakesRoomAndKeepsItsContent) {
  struct Case {
    std::size_t capacity, position, length;
  };
  const Case cases[] = {
      {132, 0, 132},     // fits exactly
      {132, 100, 33},    // one character short
      {132, 0, 2000},    // far short
      {8000, 8000, 1},   // at the end of a large buffer
      {8000, 9000, 10},  // past the end, as after a tab far right
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.capacity << " " << c.position << " " << c.length);
    textio::RecordBuffer record{static_cast<char*>(std::malloc(c.capacity + 2)), c.capacity, 0, 0, false};
    std::memset(record.data, ' ', c.capacity + 2);
    textio::placeCharacters(record, "abc", 3);
    record.position = c.position;
    ASSERT_TRUE(textio::makeRoom(record, c.length));
    EXPECT_GE(record.capacity, c.position + c.length);
    if (c.position + c.length <= c.capacity) {
      EXPECT_EQ(record.capacity, c.capacity);
    }
    EXPECT_EQ(std::string(record.data, 3), "abc");
    EXPECT_EQ(std::string(record.data + 3, record.capacity - 1), std::string(record.capacity - 1, ' '));
    std::free(record.data);
  }
  textio::RecordBuffer huge{static_cast<char*>(std::malloc(2)), 0, SIZE_MAX - 8, 0, false};
  EXPECT_FALSE(textio::makeRoom(huge, 16));  // no wrap-around
  std::free(huge.data);
}

// A record that grows a character at a time to a million characters is
// moved a few dozen times, not once per few hundred characters: the
// buffer grows in proportion to its size.
TEST(RecordBuffer, GrowsInProportionToItsSize) {
  textio::RecordBuffer record;
  ASSERT_TRUE(textio::allocateRecord(record));
  int growths = 0;
  for (std::size_t length = 1; length <= 1'000'000; ++length) {
    const std::size_t before = record.capacity;
    record.position = length - 1;
    ASSERT_TRUE(textio::makeRoom(record, 1));
    growths += record.capacity != before;
  }
  EXPECT_GE(record.capacity, 1'000'000u);
  EXPECT_LE(growths, 64);
  std::free(record.data);
}

// --- the end of the run -------------------------------------------------

TEST(EndOfRun, StopAndEndExitWithZeroAndWriteNothing) {
  TempDir dir;
  std::string path = dir / "end.rez";
  for (bool stop : {true, false}) {
    SCOPED_TRACE(stop ? "stopRun" : "endRun");
    ChildResult r = inChild([&]() -> std::string {
      if (textio::Condition opened = openResults(name260(path))) return "open: " + describe(opened);
      put("open record", true);
      if (stop) textio::stopRun("");
      textio::endRun();
    });
    EXPECT_EQ(r.exitStatus, 0);
    EXPECT_EQ(r.said, "");
    EXPECT_EQ(r.console, "");
    EXPECT_EQ(readFile(path), "open record");  // closed as it stood, nothing appended
  }
}

// True when the filter made the call fail here: an emulator that runs this
// test makes the system calls itself, and the filter never sees the
// program's own.
bool callFailsNow(long number) {
  TempDir dir;
  const int fd = open((dir / "probe").c_str(), O_RDWR | O_CREAT, 0600);
  const int copy = dup(fd);
  const long result = number == SYS_fsync ? fsync(fd) : close(copy);
  return result != 0 && errno == EIO;
}

// What the run reports as stored must be: a flush or a close that fails is
// the failed write of the results file, which is closed all the same (a
// second close has nothing left to do).  The flush is asked of a regular
// file only: a device has nothing to flush (and /dev/null refuses fsync).
TEST(EndOfRun, ClosingTheResultsGives38WhenTheFlushOrTheCloseFails) {
  struct StorageCase {
    const char* name;
    long failing;
    bool device;
    const char* said;
  };
  const StorageCase cases[] = {
      {"flush fails", SYS_fsync, false, "0 0 38/EIO 0"},
      {"close fails", SYS_close, false, "0 0 38/EIO 0"},
      {"a device, flushes failing", SYS_fsync, true, "0 0 0 0"},
  };
  for (const StorageCase& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    const std::string path = dir / "stored.rez";
    if (c.device) {
      ASSERT_EQ(symlink("/dev/null", path.c_str()), 0);
    }
    ChildResult r = inChild([&]() -> std::string {
      std::string said = openAndPut(name260(path), {{"x"}});
      if (!failing::failCalls({{c.failing, EIO}})) return "no filter";
      if (!callFailsNow(c.failing)) return "filter unseen";
      said += " " + describe(textio::closeResults());
      return said + " " + describe(textio::closeResults());
    });
    if (r.said == "no filter" || r.said == "filter unseen")
      GTEST_SKIP() << "no seccomp filter reaches this process's system calls (" << r.said << ")";
    EXPECT_EQ(r.said, c.said);
    if (!c.device) {
      EXPECT_EQ(readFile(path), "x\r\n");
    }
  }
}

// The console control thread closes the units while the program's thread
// writes records: the file holds whole records only, and the writer never
// sees a failure (it is parked instead), so it cannot race the closing
// thread with a report or an exit status of its own.
TEST(EndOfRun, ClosingFromAnotherThreadWhileWriting) {
  TempDir dir;
  std::string path = dir / "race.rez";
  ChildResult r = inChild([&]() -> std::string {
    if (openResults(name260(path))) return "open";
    std::atomic<int> written{0};
    std::atomic<bool> failed{false};
    std::thread writer([&] {
      for (;;) {
        std::string record = "record " + std::to_string(written.load());
        if (putRecord(resultsUnit, record.data(), record.size(), false)) failed = true;
        ++written;
      }
    });
    writer.detach();
    while (written.load() < 200) std::this_thread::yield();
    textio::closeAllUnits();
    std::string content = readFile(path);
    tell(failed ? "failed " : "clean ");
    tell(content.size() >= 2 && content.substr(content.size() - 2) == "\r\n" ? "whole" : "cut");
    _exit(3);
  });
  EXPECT_EQ(r.exitStatus, 3);
  EXPECT_EQ(r.said, "clean whole");
  std::string content = readFile(path);
  std::size_t lines = 0;
  for (std::size_t at = 0; at < content.size(); ++lines) {
    std::size_t end = content.find("\r\n", at);
    ASSERT_NE(end, std::string::npos);
    EXPECT_EQ(content.substr(at, end - at), "record " + std::to_string(lines));
    at = end + 2;
  }
  EXPECT_GE(lines, 200u);
}

// Whoever closes the units first ends the run; a second thread that wants
// to end it meanwhile waits rather than exit with a status of its own.
TEST(EndOfRun, SecondThreadToCloseWaitsForTheFirst) {
  ChildResult r = inChild([]() -> std::string {
    std::atomic<bool> closed{false};
    std::thread controller([&] {
      textio::closeAllUnits();
      closed = true;
      usleep(100000);
      _exit(7);
    });
    while (!closed) std::this_thread::yield();
    textio::endRun();  // would exit 0 if it did not wait
  });
  EXPECT_EQ(r.exitStatus, 7);
}

}  // namespace
