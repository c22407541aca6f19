// The console record source and the format-directed character reads (the
// file name and the reply): record boundaries, padding and truncation, end of input, read
// failures, buffer growth, and what the reads leave on the descriptor.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <linux/audit.h>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <pthread.h>
#include <semaphore.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/input_feed.h"
#include "textio/testing/console_input.h"
#include "textio/input.h"

namespace {

using textio::Condition;
using textio::ConsoleReadMode;
using ulpxtest::ConsoleFeed;

// Reads one record through a field of `width` into a target of `length`.
std::string readField(std::size_t length, std::size_t width, Condition& c) {
  std::string target(length, '#');
  c = textio::readCharacter(target.data(), length, width);
  return target;
}

std::string readField(std::size_t length, std::size_t width) {
  Condition c;
  std::string field = readField(length, width, c);
  EXPECT_EQ(c.message, 0);
  return field;
}

std::string padded(std::string text, std::size_t length) {
  text.resize(length, ' ');
  return text;
}

// A line whose every position is recognisable.
std::string patternLine(std::size_t length) {
  std::string line(length, ' ');
  for (std::size_t i = 0; i < length; ++i) line[i] = static_cast<char>('!' + (i * 7 + i / 94) % 94);
  return line;
}

struct FieldCase {
  std::string input;
  std::size_t length;
  std::size_t width;
  std::string expected;
};

TEST(CharacterRead, FieldOfRecord) {
  const std::string name300 = patternLine(300);
  const std::vector<FieldCase> cases = {
      // The file name: the first 260 characters, blank-padded, everything kept.
      {"  lead\tand, comma \n", 260, 260, padded("  lead\tand, comma ", 260)},
      {name300 + "\n", 260, 260, name300.substr(0, 260)},
      {"\n", 260, 260, std::string(260, ' ')},
      {"ab\r\r\n", 260, 260, padded("ab\r", 260)},
      {"ab\r\n", 260, 260, padded("ab", 260)},
      {"ab\rc\n", 260, 260, padded("ab\rc", 260)},
      {"\x1a" "z\n", 260, 260, padded("\x1a" "z", 260)},
      {std::string("a\0b\xff", 4) + "\n", 260, 260, padded(std::string("a\0b\xff", 4), 260)},
      {"no line end", 260, 260, padded("no line end", 260)},
      {"cr before the end\r", 260, 260, padded("cr before the end", 260)},
      // The reply: the first character, or a blank.
      {"yes\n", 1, 1, "y"},
      {"\n", 1, 1, " "},
      {"\r\n", 1, 1, " "},
      {"\r\r\n", 1, 1, "\r"},
      // A field wider than the target gives its rightmost characters ...
      {"abcdefghij\n", 5, 8, "defgh"},
      {"abcdef\n", 5, 8, "def  "},
      {"ab\n", 5, 8, "     "},
      // ... a narrower one is followed by blanks.
      {"abcdef\n", 5, 3, "abc  "},
      {"a\n", 5, 3, "a    "},
      {"abc\n", 3, 0, "   "},
  };
  for (const FieldCase& item : cases) {
    SCOPED_TRACE(item.input.substr(0, 40));
    ConsoleFeed feed(item.input);
    EXPECT_EQ(readField(item.length, item.width), item.expected);
  }
}

TEST(CharacterRead, EndOfInputAtEachRead) {
  for (const std::string input : {"", "one\n", "one\ntwo\n", "one\ntwo"}) {
    SCOPED_TRACE(input);
    ConsoleFeed feed(input);
    std::size_t lines = 0;
    Condition c;
    while (true) {
      readField(4, 4, c);
      if (c.message != 0) break;
      ++lines;
      ASSERT_LE(lines, 2u);
    }
    EXPECT_EQ(c.message, 24);
    EXPECT_EQ(c.unit, -4);
    EXPECT_EQ(c.osError, 0);
    EXPECT_EQ(lines, static_cast<std::size_t>(std::count(input.begin(), input.end(), '\n')) +
                         (!input.empty() && input.back() != '\n'));
    // End of input stays the end.
    readField(4, 4, c);
    EXPECT_EQ(c.message, 24);
  }
}

// A file name line of 1 MiB: the buffer grows as often as needed, and the
// next read starts exactly at the following line.
TEST(CharacterRead, VeryLongLine) {
  const std::string line = patternLine(std::size_t{1} << 20);
  for (ConsoleReadMode mode : {ConsoleReadMode::singleBytes, ConsoleReadMode::wholeLines, ConsoleReadMode::fileBlocks}) {
    ConsoleFeed feed(line + "\r\nnext\n", mode);
    EXPECT_EQ(readField(260, 260), line.substr(0, 260));
    EXPECT_EQ(readField(4, 4), "next");
  }
  ConsoleFeed feed(line + "\n", ConsoleReadMode::wholeLines);
  std::string whole(line.size() + 1, '#');
  ASSERT_EQ(textio::readCharacter(whole.data(), whole.size(), whole.size()).message, 0);
  EXPECT_EQ(whole, line + " ");
}

// Whole-line requests may return several lines; those after the first stay
// buffered for the following reads, and nothing is lost at the end.
TEST(RecordSource, WholeLineRequestsKeepTheFollowingLines) {
  ConsoleFeed feed("first\r\n\nthird\n1 2\n3\nlast", ConsoleReadMode::wholeLines);
  EXPECT_EQ(readField(6, 6), "first ");
  EXPECT_EQ(readField(6, 6), "      ");
  EXPECT_EQ(readField(6, 6), "third ");
  float a = 0, b = 0, c = 0;
  float* const targets[3] = {&a, &b, &c};
  EXPECT_EQ(textio::readSingles(targets, 3).message, 0);
  EXPECT_EQ(a, 1.0f);
  EXPECT_EQ(b, 2.0f);
  EXPECT_EQ(c, 3.0f);
  EXPECT_EQ(readField(6, 6), "last  ");
  Condition end;
  readField(6, 6, end);
  EXPECT_EQ(end.message, 24);
}

// On a pipe (read a byte at a time) and on a regular file (read in blocks,
// its position set back after each record) the reads take bytes up to the
// line end of their last record and no further: whoever reads the
// descriptor next gets the rest.
TEST(RecordSource, NeverReadsPastItsLine) {
  struct Case {
    std::string input;
    bool list;  // a list-directed read, else a character read
    std::string rest;
  };
  const std::vector<Case> cases = {
      {"name\nrest of input\n", false, "rest of input\n"},
      {"name\r\n\r\n", false, "\r\n"},
      {"1 2 3\nmore\n", true, "more\n"},
      {"1\n\n2,\n3 4 5\n6\n", true, "6\n"},
      {"1 2 /\n7 8 9\n", true, "7 8 9\n"},
      {"1 2 3", true, ""},
  };
  auto readOnce = [](const Case& item) {
    if (item.list) {
      float x[3];
      float* const targets[3] = {&x[0], &x[1], &x[2]};
      EXPECT_EQ(textio::readSingles(targets, 3).message, 0);
    } else {
      readField(4, 4);
    }
  };
  for (const Case& item : cases) {
    SCOPED_TRACE(item.input);
    {
      SCOPED_TRACE("pipe");
      int ends[2];
      ASSERT_EQ(::pipe(ends), 0);
      ASSERT_TRUE(ulpxtest::writeAll(ends[1], item.input));
      ::close(ends[1]);
      textio::attachConsoleInput(ends[0]);
      readOnce(item);
      EXPECT_EQ(ulpxtest::readRest(ends[0]), item.rest);
      textio::resetConsoleInput();
      ::close(ends[0]);
    }
    SCOPED_TRACE("regular file");
    ConsoleFeed feed(item.input);
    readOnce(item);
    EXPECT_EQ(feed.rest(), item.rest);
  }
}

// A descriptor that cannot be read gives message 39 with the system's code.
TEST(RecordSource, ReadFailureKeepsTheErrorCode) {
  struct Case {
    const char* what;
    int fd;
    int error;
  };
  const int directory = ::open("/", O_RDONLY | O_DIRECTORY);
  const int writeOnly = ::open("/dev/null", O_WRONLY);
  ASSERT_GE(directory, 0);
  ASSERT_GE(writeOnly, 0);
  for (const Case& item : {Case{"directory", directory, EISDIR}, Case{"write-only", writeOnly, EBADF},
                           Case{"closed", 987, EBADF}}) {
    SCOPED_TRACE(item.what);
    for (ConsoleReadMode mode : {ConsoleReadMode::automatic, ConsoleReadMode::wholeLines}) {
      textio::attachConsoleInput(item.fd, mode);
      Condition c;
      readField(1, 1, c);
      EXPECT_EQ(c.message, 39);
      EXPECT_EQ(c.unit, -4);
      EXPECT_EQ(c.osError, item.error);
      float x = 5.0f;
      float* const target[1] = {&x};
      c = textio::readSingles(target, 1);
      EXPECT_EQ(c.message, 39);
      EXPECT_EQ(c.osError, item.error);
      EXPECT_EQ(x, 5.0f);
    }
  }
  textio::resetConsoleInput();
  ::close(directory);
  ::close(writeOnly);
}

// A broken pipe ends the input like the end of a pipe does, with its error
// code kept for the report.  Linux pipes give no EPIPE on reading, so a
// child process has its reads of the descriptor fail with it by a seccomp
// filter.
#if defined(__x86_64__)
bool failReadsWith(int fd, int error) {
  sock_filter filter[] = {
      BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, arch)),
      BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, AUDIT_ARCH_X86_64, 1, 0),
      BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
      BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, nr)),
      BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, __NR_read, 0, 3),
      BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, args[0])),
      BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, static_cast<unsigned>(fd), 0, 1),
      BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ERRNO | (static_cast<unsigned>(error) & SECCOMP_RET_DATA)),
      BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
  };
  sock_fprog program{static_cast<unsigned short>(std::size(filter)), filter};
  return ::prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) == 0 &&
         ::prctl(PR_SET_SECCOMP, SECCOMP_MODE_FILTER, &program) == 0;
}

TEST(RecordSource, BrokenPipeIsEndOfInput) {
  struct Case {
    int error;
    int message;
  };
  for (const Case item : {Case{EPIPE, 24}, Case{EIO, 39}}) {
    SCOPED_TRACE(item.error);
    int ends[2];
    ASSERT_EQ(::pipe(ends), 0);
    ASSERT_TRUE(ulpxtest::writeAll(ends[1], "1 2 3\n"));
    const pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      if (!failReadsWith(ends[0], item.error)) ::_exit(90);
      textio::attachConsoleInput(ends[0]);
      char reply = '#';
      const Condition c = textio::readCharacter(&reply, 1, 1);
      float x = 4.0f;
      float* const target[1] = {&x};
      const Condition list = textio::readSingles(target, 1);
      const bool asExpected = c.message == item.message && c.unit == -4 && c.osError == item.error &&
                              list.message == item.message && list.osError == item.error && reply == '#' &&
                              x == 4.0f;
      ::_exit(asExpected ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    ::close(ends[0]);
    ::close(ends[1]);
    ASSERT_TRUE(WIFEXITED(status));
    if (WEXITSTATUS(status) == 90) GTEST_SKIP() << "seccomp filters are not available here";
    EXPECT_EQ(WEXITSTATUS(status), 0);
  }
}
#endif

// Growth that the allocator refuses gives message 98; lines that fit the
// buffer already held are still read.
std::size_t allocationLimit = 0;
void* limitedReallocate(void* block, std::size_t size) noexcept {
  return size > allocationLimit ? nullptr : std::realloc(block, size);
}

// A list-directed read needs its whole line and fails for want of memory;
// a character read keeps only its field, so a line far longer than the
// memory there is reads as well as a short one.
TEST(RecordSource, OutOfMemoryForALongerLine) {
  allocationLimit = 4096;
  textio::setInputBufferReallocate(limitedReallocate);
  {
    const std::string fits = patternLine(4000);
    const std::string longer = patternLine(50000);
    ConsoleFeed feed(fits + "\n" + longer + "\nnext\n");
    EXPECT_EQ(readField(260, 260), fits.substr(0, 260));
    Condition c;
    EXPECT_EQ(readField(260, 260, c), longer.substr(0, 260));
    EXPECT_EQ(c.message, 0);
    EXPECT_EQ(readField(260, 260), "next" + std::string(256, ' '));
  }
  {
    ConsoleFeed feed(std::string(5000, ' ') + "1 2 3\n");
    float x[3] = {7, 8, 9};
    float* const targets[3] = {&x[0], &x[1], &x[2]};
    EXPECT_EQ(textio::readSingles(targets, 3).message, 98);
    EXPECT_EQ(x[0], 7.0f);
  }
  allocationLimit = 0;
  {
    ConsoleFeed feed("a\n");
    Condition c;
    readField(1, 1, c);
    EXPECT_EQ(c.message, 98) << "not even the first buffer";
  }
  textio::setInputBufferReallocate(nullptr);
  ConsoleFeed feed(patternLine(5000) + "\n");
  EXPECT_EQ(readField(3, 3), patternLine(3));
}

// A read interrupted by a signal is taken up again; a descriptor left
// non-blocking is waited on.  Each signal goes out only once the reader is
// seen blocked in the system call that it must survive, and the next only
// once the handler has run: two signals pending at the same time would
// merge into one, and a signal sent before the reader blocks tests nothing.
std::atomic<int> signalsTaken{0};
sem_t signalHandled;
void countSignal(int) {
  ++signalsTaken;
  ::sem_post(&signalHandled);  // async-signal-safe
}

// The system call in which thread `tid` of this process is blocked, -1 when
// it is in none (running, or in user code); nullopt when the system does
// not tell.
std::optional<long> blockedSystemCall(pid_t tid) {
  std::ifstream file("/proc/self/task/" + std::to_string(tid) + "/syscall");
  if (!file) return std::nullopt;
  std::string first;
  file >> first;
  if (first.empty()) return std::nullopt;
  if (first == "running") return -1;
  return std::strtol(first.c_str(), nullptr, 10);
}

// Waits until thread `tid` is blocked in one of `calls`; false when `done`
// was set first (the read ended without blocking there).
bool waitUntilBlockedIn(pid_t tid, const std::vector<long>& calls, const std::atomic<bool>& done) {
  while (!done) {
    const std::optional<long> call = blockedSystemCall(tid);
    if (call && std::find(calls.begin(), calls.end(), *call) != calls.end()) return true;
    std::this_thread::yield();
  }
  return false;
}

// True when a thread blocked in read() is seen there under this build's
// number for read.  An emulator such as qemu-user shows its host's calls
// instead, and the reader below would never be seen blocked.
bool blockedReadVisible() {
  int ends[2];
  if (::pipe(ends) != 0) return false;
  std::atomic<pid_t> readerTid{0};
  std::thread reader([&] {
    readerTid = static_cast<pid_t>(::syscall(SYS_gettid));
    char byte;
    (void)!::read(ends[0], &byte, 1);
  });
  while (readerTid == 0) std::this_thread::yield();
  bool seen = false;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(2);
  while (!seen && std::chrono::steady_clock::now() < deadline) {
    seen = blockedSystemCall(readerTid) == std::optional<long>(SYS_read);
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  (void)!::write(ends[1], "x", 1);
  reader.join();
  ::close(ends[0]);
  ::close(ends[1]);
  return seen;
}

TEST(RecordSource, InterruptedAndNonBlockingReadsWait) {
  if (!blockedSystemCall(static_cast<pid_t>(::syscall(SYS_gettid))))
    GTEST_SKIP() << "/proc/self/task/*/syscall is not available: the reader cannot be seen blocked";
  if (!blockedReadVisible())
    GTEST_SKIP() << "/proc/self/task/*/syscall does not show this build's system call numbers "
                    "(an emulator's host calls): the reader cannot be seen blocked";
  ASSERT_EQ(::sem_init(&signalHandled, 0, 0), 0);
  struct sigaction action {};
  action.sa_handler = countSignal;
  sigemptyset(&action.sa_mask);
  action.sa_flags = 0;  // no SA_RESTART: read() and poll() return EINTR
  struct sigaction previous {};
  ASSERT_EQ(::sigaction(SIGUSR1, &action, &previous), 0);
  constexpr int signalCount = 5;
  for (bool nonBlocking : {false, true}) {
    SCOPED_TRACE(nonBlocking ? "non-blocking" : "interrupted");
    int ends[2];
    ASSERT_EQ(::pipe(ends), 0);
    if (nonBlocking) {
      ASSERT_EQ(::fcntl(ends[0], F_SETFL, O_NONBLOCK), 0);
    }
    // A blocking pipe is waited on in read(); a non-blocking one in poll(),
    // which glibc may make with ppoll.
    std::vector<long> waitingCalls = {SYS_read};
    if (nonBlocking) waitingCalls = {SYS_ppoll};
#ifdef SYS_poll
    if (nonBlocking) waitingCalls.push_back(SYS_poll);
#endif
    textio::attachConsoleInput(ends[0]);
    const pthread_t reader = ::pthread_self();
    const pid_t readerTid = static_cast<pid_t>(::syscall(SYS_gettid));
    std::atomic<bool> readerDone{false};
    signalsTaken = 0;
    int signalsSent = 0;
    std::thread writer([&] {
      for (; signalsSent < signalCount; ++signalsSent) {
        if (!waitUntilBlockedIn(readerTid, waitingCalls, readerDone)) break;
        ::pthread_kill(reader, SIGUSR1);
        while (::sem_wait(&signalHandled) != 0) {
        }
      }
      ulpxtest::writeAll(ends[1], "late\n");
      ::close(ends[1]);
    });
    Condition c;
    const std::string field = readField(4, 4, c);
    readerDone = true;
    writer.join();
    EXPECT_EQ(c.message, 0) << "errno " << c.osError;
    EXPECT_EQ(field, "late");
    EXPECT_EQ(signalsSent, signalCount) << "the read ended before it was interrupted often enough";
    EXPECT_EQ(signalsTaken, signalCount);
    textio::resetConsoleInput();
    ::close(ends[0]);
  }
  ::sigaction(SIGUSR1, &previous, nullptr);
  ::sem_destroy(&signalHandled);
}

}  // namespace
