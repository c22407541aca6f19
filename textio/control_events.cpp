// The console control events: the thread that receives the interrupt,
// quit, hang-up and termination signals, the report of message 200, and
// the wait that tells a console closed underneath the program's thread.
#include <pthread.h>
#include <signal.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>

#include "textio/progress.h"
#include "textio/report.h"
#include "textio/report_internal.h"
#include "textio/run_end.h"
#include "textio/units.h"

namespace textio {

namespace {


enum class ConsoleState { notTerminal, terminal, hungUp };

// The state of the terminal behind a console descriptor.  A hung-up
// terminal refuses every request with EIO; a descriptor that is no terminal
// refuses with ENOTTY.
ConsoleState consoleState(int fd) noexcept {
  termios modes;
  if (tcgetattr(fd, &modes) == 0) return ConsoleState::terminal;
  return errno == EIO ? ConsoleState::hungUp : ConsoleState::notTerminal;
}

bool hangUpPending() noexcept {
  sigset_t pending;
  return sigpending(&pending) == 0 && sigismember(&pending, SIGHUP) == 1;
}

const char* eventWord(ConsoleEvent event) noexcept {
  switch (event) {
    case ConsoleEvent::interrupt:
      return "control-C";
    case ConsoleEvent::breakKey:
      return "control-BREAK";
    case ConsoleEvent::windowClose:
      return "window-CLOSE";
  }
  return "";
}

int eventStatus(ConsoleEvent event) noexcept {
  switch (event) {
    case ConsoleEvent::interrupt:
      return 0;
    case ConsoleEvent::breakKey:
      return 1;
    case ConsoleEvent::windowClose:
      return 2;
  }
  return 0;
}

sigset_t controlSignals() noexcept {
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, SIGINT);
  sigaddset(&set, SIGQUIT);
  sigaddset(&set, SIGHUP);
  sigaddset(&set, SIGTERM);
  return set;
}

// SIGTERM asks the process to go away, not to report: put the terminal
// back and let the default disposition end the process, so the parent sees
// death by SIGTERM.
[[noreturn]] void endByTermination() {
  claimRunEnd();
  eraseProgressLine();
  restoreConsole();
  signal(SIGTERM, SIG_DFL);
  sigset_t term;
  sigemptyset(&term);
  sigaddset(&term, SIGTERM);
  pthread_sigmask(SIG_UNBLOCK, &term, nullptr);
  raise(SIGTERM);
  _exit(128 + SIGTERM);  // not reached: the default action ends the process
}

void* controlThread(void*) {
  const sigset_t set = controlSignals();
  for (;;) {
    int signalNumber = 0;
    if (sigwait(&set, &signalNumber) != 0) continue;
    switch (signalNumber) {
      case SIGINT:
        reportConsoleEvent(ConsoleEvent::interrupt);
      case SIGQUIT:
        reportConsoleEvent(ConsoleEvent::breakKey);
      case SIGHUP:
        reportConsoleEvent(ConsoleEvent::windowClose);
      case SIGTERM:
        endByTermination();
      default:
        break;
    }
  }
}

}  // namespace

// When the user closes the terminal, the program's thread may see its read
// or write fail (end of input, EIO) a moment before the hang-up signal
// reaches the control thread.  The closing is the cause and is what the
// report must say.  A console condition on a terminal therefore waits a
// short while for the hang-up to show; true when it did (the caller
// reports window-CLOSE itself unless the control thread is already ending
// the run).
bool consoleClosedUnderneath(std::int32_t unit) noexcept {
  if (unit != consoleInputUnit && unit != consoleOutputUnit) return false;
  const int fds[] = {STDIN_FILENO, STDOUT_FILENO};
  bool anyTerminal = false;
  for (int attempt = 0; attempt < 40; ++attempt) {
    if (hangUpPending() || anotherThreadEndsTheRun()) return true;
    for (int fd : fds) {
      ConsoleState state = consoleState(fd);
      if (state == ConsoleState::hungUp) return true;
      anyTerminal |= state == ConsoleState::terminal;
    }
    if (!anyTerminal) return false;
    usleep(5000);
  }
  return false;
}

void reportConsoleEvent(ConsoleEvent event) {
  claimRunEnd();
  ReportBuffer buffer;
  appendReportLine(buffer, message::controlEvent, 0, eventWord(event));
  appendTraceback(buffer);
  deliverReportAndEnd(buffer, eventStatus(event));
}

void installConsoleControlHandler() {
  // Load the unwinder now, while allocating is still harmless.
  loadFrameWalker();
  const sigset_t set = controlSignals();
  pthread_sigmask(SIG_BLOCK, &set, nullptr);
  pthread_t thread;
  if (pthread_create(&thread, nullptr, controlThread, nullptr) == 0) pthread_detach(thread);
}

}  // namespace textio
