// The console control events: what each event does (the report of message
// 200 with its status, the end a termination request asks for, or a stop
// that leaves the terminal as the program found it), and the wait that
// tells a console closed underneath the program's thread.
#include "textio/output_unit.h"
#include "textio/report/delivery.h"
#include "textio/run_end.h"
#include "textio/platform/platform.h"
#include "textio/report.h"
#include "textio/status_line.h"
#include "textio/units.h"

namespace textio {

namespace {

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

// A termination request asks the process to go away, not to report: put
// the terminal back and end as the request asks, so the parent sees it.
[[noreturn]] void restoreAndTerminate() {
  claimRunEnd();
  eraseStatusLine();
  restoreConsole();
  platform::endByTermination();
}

// The stop key: the shell that takes the terminal over while the process
// is stopped gets it in the modes the program found, without a status line
// on it; once the process goes on, key mode and the line come back (the
// sweep draws the line again at its next turn).
void stopAndGoOn() noexcept {
  const bool keyModeWasOn = setKeyModeAside();
  setStatusLineAside();
  platform::stopAsAsked();
  resumeStatusLine();
  if (keyModeWasOn) resumeKeyMode();
}

// An event delivered on the thread it interrupted finds that thread
// wherever it was: when it was already ending the run, the event changes
// nothing; when it was writing a record, that record is given up.  A stop
// ends nothing.
void onConsoleSignal(platform::ConsoleSignal request, platform::ControlDelivery delivery) {
  if (request == platform::ConsoleSignal::stop) {
    stopAndGoOn();
    return;
  }
  if (delivery == platform::ControlDelivery::interruptedThread) {
    if (runEndClaimed()) return;
    abandonRecordInFlight();
  }
  switch (request) {
    case platform::ConsoleSignal::interrupt:
      reportConsoleEvent(ConsoleEvent::interrupt);
    case platform::ConsoleSignal::breakKey:
      reportConsoleEvent(ConsoleEvent::breakKey);
    case platform::ConsoleSignal::windowClose:
      reportConsoleEvent(ConsoleEvent::windowClose);
    case platform::ConsoleSignal::termination:
      restoreAndTerminate();
    case platform::ConsoleSignal::stop:
      break;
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
bool report::consoleClosedUnderneath(std::int32_t unit) noexcept {
  if (unit != consoleInputUnit && unit != consoleOutputUnit) return false;
  // Under nohup a closed terminal is no event: the failure is the report.
  if (platform::hangUpIgnored()) return false;
  const platform::Handle streams[] = {platform::standardStream(platform::StandardStream::input),
                                      platform::standardStream(platform::StandardStream::output)};
  bool anyTerminal = false;
  for (int attempt = 0; attempt < 40; ++attempt) {
    if (platform::closeEventPending() || anotherThreadEndsTheRun()) return true;
    for (platform::Handle stream : streams) {
      const platform::ConsoleState state = platform::consoleState(stream);
      if (state == platform::ConsoleState::closed) return true;
      anyTerminal |= state == platform::ConsoleState::terminal;
    }
    if (!anyTerminal) return false;
    platform::sleepMilliseconds(5);
  }
  return false;
}

void reportConsoleEvent(ConsoleEvent event) {
  claimRunEnd();
  ReportBuffer buffer;
  appendReportLine(buffer, message::controlEvent, 0, eventWord(event));
  appendTraceback(buffer);
  report::deliverReportAndEnd(buffer, eventStatus(event));
}

void installConsoleControlHandler() {
  // Load the unwinder now, while allocating is still harmless.
  platform::prepareFrameWalker();
  platform::startControlEvents(onConsoleSignal);
  // Any other signal that ends the process leaves the terminal as the
  // program found it: the key wait's modes are put back first.
  platform::runBeforeDeath(restoreConsole);
}

}  // namespace textio
