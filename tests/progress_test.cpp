// The status line of a long sweep: its text, when it is drawn, and the bytes
// that drawing and erasing put on a terminal, a report included.  The
// program's own sweeps under a pseudo-terminal are in pty_test.
#include "explore/sweep_progress.h"

#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <functional>
#include <string>

#include "textio/report.h"
#include "textio/status_line.h"

namespace {

using explore::ProgressText;
using explore::RedrawSchedule;

constexpr std::int64_t second = 1'000'000'000;

struct TextCase {
  std::int64_t done;
  std::int64_t count;
  std::int64_t elapsed;  // nanoseconds
  const char* text;
};

// Counts, percentage rounded down, rate with its prefix, time left rounded
// up.  The times left were computed with exact rationals.
TEST(ProgressText, ShowsDoneCountPercentRateAndTimeLeft) {
  const TextCase cases[] = {
      {48816, 1000000, 2 * second, "48816 of 1000000 values (4.8%), 24.4k values/s, 0:00:39 left"},
      {500, 1000, second, "500 of 1000 values (50.0%), 500 values/s, 0:00:01 left"},
      {0, 10, second, "0 of 10 values (0.0%), 0 values/s, ? left"},
      {10, 10, 0, "10 of 10 values (100.0%), 0 values/s, 0:00:00 left"},
      // Rounded down: a sweep is never 100.0% before its last value.
      {1999999, 2000000, second, "1999999 of 2000000 values (99.9%), 1.99M values/s, 0:00:01 left"},
      {999, 1000, second, "999 of 1000 values (99.9%), 999 values/s, 0:00:01 left"},
      // Hours without bound; left * elapsed beyond 64 bits.
      {4096, 2147483647, second,
       "4096 of 2147483647 values (0.0%), 4.09k values/s, 145:38:07 left"},
      {4096, 2147483647, 3600 * second,
       "4096 of 2147483647 values (0.0%), 1 values/s, 524287:00:00 left"},
  };
  for (const TextCase& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(ProgressText(c.done, c.count, c.elapsed).view(), c.text);
  }
}

// Three significant digits, rounded down, with the largest prefix that
// leaves a whole digit; the zero after the point is kept.
TEST(ProgressText, RateHasThreeSignificantDigits) {
  struct RateCase {
    std::int64_t perSecond;
    const char* shown;
  };
  const RateCase cases[] = {
      {1, "1"},           {999, "999"},         {1000, "1.00k"},        {1050, "1.05k"},
      {1239, "1.23k"},    {24437, "24.4k"},     {999999, "999k"},       {1000000, "1.00M"},
      {4569999, "4.56M"}, {12345678, "12.3M"},  {999999999, "999M"},    {1500000000, "1.50G"},
  };
  for (const RateCase& c : cases) {
    SCOPED_TRACE(c.shown);
    // perSecond values done in one second, one value of the count left.
    const std::string text(ProgressText(c.perSecond, c.perSecond + 1, second).view());
    const std::string expected = std::string(", ") + c.shown + " values/s, ";
    EXPECT_NE(text.find(expected), std::string::npos) << text;
  }
}

// Not before one second, then at most every quarter second.
TEST(RedrawSchedule, FirstAfterOneSecondThenFourTimesASecondAtMost) {
  struct Tick {
    std::int64_t now;
    bool due;
  };
  const std::int64_t start = 7 * second;  // any clock origin
  const Tick ticks[] = {
      {start, false},
      {start + second / 2, false},
      {start + second - 1, false},
      {start + second, true},
      {start + second + 1, false},
      {start + second + second / 4 - 1, false},
      {start + second + second / 4, true},
      {start + 3 * second, true},
      {start + 3 * second + second / 10, false},
      {start + 3 * second + second / 4, true},
  };
  RedrawSchedule schedule(start);
  for (const Tick& t : ticks) {
    SCOPED_TRACE(t.now - start);
    EXPECT_EQ(schedule.due(t.now), t.due);
  }
  EXPECT_EQ(schedule.elapsed(start + 3 * second), 3 * second);
}

struct TerminalOutcome {
  std::string bytes;  // all the child wrote to the terminal
  int status = -1;    // the child's wait status; -1 when no child ran
};

// Whether the child ran and exited with `code`.
bool exitedWith(const TerminalOutcome& outcome, int code) {
  return outcome.status != -1 && WIFEXITED(outcome.status) && WEXITSTATUS(outcome.status) == code;
}

// Runs `body` in a child whose standard streams are the slave side of a new
// pseudo-terminal; the child ends with status 0 unless the body ends it.
// Without a pseudo-terminal or a child the test fails here.
// This side keeps the slave open, so that the child's exit does not hang the
// terminal up and drop what it wrote but this side has not read yet.
TerminalOutcome underTerminal(const std::function<void()>& body) {
  TerminalOutcome outcome;
  int master = -1, slave = -1;
  if (openpty(&master, &slave, nullptr, nullptr, nullptr) != 0) {
    ADD_FAILURE() << "no pseudo-terminal: " << std::strerror(errno);
    return outcome;
  }
  pid_t child = fork();
  if (child < 0) {
    ADD_FAILURE() << "no child process: " << std::strerror(errno);
    close(slave);
    close(master);
    return outcome;
  }
  if (child == 0) {
    for (int fd = 0; fd < 3; ++fd) dup2(slave, fd);
    close(master);
    body();
    _exit(0);
  }
  waitpid(child, &outcome.status, 0);
  // Everything the child wrote is on its way to this side; the line
  // discipline hands it over without delay, so a quiet fifth of a second
  // means it has all come.
  pollfd p{master, POLLIN, 0};
  char chunk[4096];
  while (poll(&p, 1, 200) == 1) {
    ssize_t n = read(master, chunk, sizeof chunk);
    if (n <= 0) break;
    outcome.bytes.append(chunk, static_cast<std::size_t>(n));
  }
  close(slave);
  close(master);
  return outcome;
}

// A drawn line is erased once, and no line is drawn after the erasure;
// with nothing drawn, the erasure writes nothing.
TEST(StatusLine, DrawnInPlaceErasedOnceAndNeverRedrawnAfter) {
  const TerminalOutcome drawnThenErased = underTerminal([] {
    textio::drawStatusLine("a");
    textio::drawStatusLine("bc");
    textio::eraseStatusLine();
    textio::eraseStatusLine();
    textio::drawStatusLine("too late");
  });
  EXPECT_EQ(drawnThenErased.bytes, "\ra\x1b[K\rbc\x1b[K\r\x1b[K");
  EXPECT_TRUE(exitedWith(drawnThenErased, 0)) << drawnThenErased.status;
  const TerminalOutcome erasedOnly = underTerminal([] {
    textio::eraseStatusLine();
    textio::drawStatusLine("too late");
  });
  EXPECT_EQ(erasedOnly.bytes, "");
  EXPECT_TRUE(exitedWith(erasedOnly, 0)) << erasedOnly.status;
}

// The line is cut to one column less than the terminal's width, so that it
// never wraps (a wrapped line could not be redrawn in place): a text of
// width - 1 columns is drawn whole, one of width columns loses its last.
TEST(StatusLine, CutToOneColumnLessThanTheTerminalsWidth) {
  for (const std::size_t width : {std::size_t{40}, std::size_t{10}}) {
    SCOPED_TRACE(width);
    const std::string fits(width - 1, 'f');
    const std::string tooLong = std::string(width - 1, 'w') + "x";
    const TerminalOutcome outcome = underTerminal([&] {
      const winsize size{24, static_cast<unsigned short>(width), 0, 0};
      if (ioctl(STDERR_FILENO, TIOCSWINSZ, &size) != 0) _exit(3);
      textio::drawStatusLine(fits);
      textio::drawStatusLine(tooLong);
      textio::drawStatusLine(tooLong + std::string(200, 'y'));
    });
    const std::string cut = tooLong.substr(0, width - 1);
    EXPECT_EQ(outcome.bytes, "\r" + fits + "\x1b[K\r" + cut + "\x1b[K\r" + cut + "\x1b[K");
    EXPECT_TRUE(exitedWith(outcome, 0)) << outcome.status;
  }
}

// A severe report in the middle of a sweep starts on a clean line.
TEST(StatusLine, ErasedBeforeTheReportOfACondition) {
  const TerminalOutcome outcome = underTerminal([] {
    textio::drawStatusLine("4096 of 9000 values");
    textio::reportCondition({textio::message::writeError, textio::resultsUnit, ENOSPC});
  });
  const std::string expected =
      "\r4096 of 9000 values\x1b[K\r\x1b[Krunerr: No space left on device\r";
  EXPECT_EQ(outcome.bytes.substr(0, expected.size()), expected) << outcome.bytes;
  EXPECT_TRUE(exitedWith(outcome, 38)) << outcome.status;
}

// The sweep's own object: a sweep too short to reach a clock check, or
// ended before a second, leaves the terminal untouched.
TEST(SweepProgress, ShortSweepWritesNothing) {
  const TerminalOutcome outcome = underTerminal([] {
    for (std::int32_t count : {1, explore::SweepProgress::clockCheckInterval * 3}) {
      explore::SweepProgress progress(count);
      for (std::int32_t i = 0; i < count; ++i) progress.valueDone();
    }
  });
  EXPECT_EQ(outcome.bytes, "");
  EXPECT_TRUE(exitedWith(outcome, 0)) << outcome.status;
}

}  // namespace
