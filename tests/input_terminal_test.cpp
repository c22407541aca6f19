// Console input from a terminal: a pseudo-terminal is the child's standard
// input, the parent types on its master side.
#include <gtest/gtest.h>

#include <poll.h>
#include <pty.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <functional>
#include <string>
#include <thread>

#include "tests/support/input_feed.h"
#include "textio/testing/console_input.h"
#include "textio/input.h"

namespace {

using ulpxtest::readRest;
using ulpxtest::writeAll;

// Runs `child` in a process whose standard input is a new pseudo-terminal;
// the child reports on `report`.  `typeOn` writes to the terminal, waiting on
// `ready` first when the child must prepare the terminal.
struct TerminalRun {
  std::string report;
  int status = -1;
};

TerminalRun runOnTerminal(const std::function<void(int report, int ready)>& child,
                          const std::function<void(int master)>& type, bool waitUntilReady) {
  int reportPipe[2];
  int readyPipe[2];
  if (::pipe(reportPipe) != 0 || ::pipe(readyPipe) != 0) return {};
  int master = -1;
  const pid_t pid = ::forkpty(&master, nullptr, nullptr, nullptr);
  if (pid < 0) return {};
  if (pid == 0) {
    ::close(reportPipe[0]);
    ::close(readyPipe[0]);
    ::alarm(20);  // a read that waits for ever ends the child instead
    textio::attachConsoleInput(STDIN_FILENO);
    child(reportPipe[1], readyPipe[1]);
    ::_exit(0);
  }
  ::close(reportPipe[1]);
  ::close(readyPipe[1]);
  if (waitUntilReady) {
    char byte;
    if (::read(readyPipe[0], &byte, 1) != 1) return {};
  }
  type(master);
  // Keep the echo from filling the terminal while the child works.
  std::thread drain([master] {
    char sink[256];
    while (::read(master, sink, sizeof sink) > 0) {
    }
  });
  TerminalRun run;
  run.report = readRest(reportPipe[0]);
  ::waitpid(pid, &run.status, 0);
  // The drain's reads end once the child has gone (the terminal hangs up);
  // the descriptor is closed after them.
  drain.join();
  ::close(master);
  ::close(reportPipe[0]);
  ::close(readyPipe[0]);
  return run;
}

void report(int fd, const std::string& text) { writeAll(fd, text + "|"); }

std::string field(std::size_t width) {
  std::string target(width, '#');
  const textio::Condition c = textio::readCharacter(target.data(), width, width);
  return c.message != 0 ? "message " + std::to_string(c.message) : target;
}

TEST(TerminalInput, TypedLinesAndEndOfInput) {
  const TerminalRun run = runOnTerminal(
      [](int out, int) {
        report(out, field(12));
        float x[3] = {0, 0, 0};
        float* const targets[3] = {&x[0], &x[1], &x[2]};
        const textio::Condition c = textio::readSingles(targets, 3);
        report(out, std::to_string(c.message) + ":" + std::to_string(x[0]) + "," + std::to_string(x[1]) + "," +
                        std::to_string(x[2]));
        report(out, field(1));
        report(out, field(4));  // ended by end of input without a line end
        report(out, field(4));  // end of input at the start of a line
      },
      [](int master) { writeAll(master, "  my name\n1 2\n3\ny\nabc\x04\x04\x04"); }, false);
  ASSERT_TRUE(WIFEXITED(run.status));
  EXPECT_EQ(run.report, "  my name   |0:1.000000,2.000000,3.000000|y|abc |message 24|");
}

// On a terminal the source asks for a whole line at once: with the terminal
// in raw mode both typed lines arrive in one request, nothing stays queued
// on the terminal, and the second line is still read as the next record.
TEST(TerminalInput, WholeLineRequestsOnATerminal) {
  const TerminalRun run = runOnTerminal(
      [](int out, int ready) {
        termios modes{};
        ::tcgetattr(STDIN_FILENO, &modes);
        ::cfmakeraw(&modes);
        ::tcsetattr(STDIN_FILENO, TCSANOW, &modes);
        writeAll(ready, "r");
        // Wait until both lines are queued on the terminal.
        int queued = 0;
        for (int i = 0; i < 500 && queued < 8; ++i) {
          std::this_thread::sleep_for(std::chrono::milliseconds(10));
          ::ioctl(STDIN_FILENO, FIONREAD, &queued);
        }
        report(out, std::to_string(queued));
        report(out, field(3));
        ::ioctl(STDIN_FILENO, FIONREAD, &queued);
        report(out, std::to_string(queued));
        report(out, field(3));
      },
      [](int master) { writeAll(master, "abc\ndef\n"); }, true);
  ASSERT_TRUE(WIFEXITED(run.status));
  EXPECT_EQ(run.report, "8|abc|0|def|");
}

}  // namespace
