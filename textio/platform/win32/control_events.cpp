// Console control events on Windows: Ctrl-C, Ctrl-Break and the console
// window closed, delivered by the system to a handler routine on a thread
// that it makes for the purpose (SetConsoleCtrlHandler).
#include <atomic>

#include "textio/platform/platform.h"
#include "textio/platform/win32/handles.h"

namespace textio::platform {
namespace {

ControlHandler eventHandler = nullptr;
std::atomic<bool> closeArrived{false};

BOOL WINAPI onControlEvent(DWORD event) {
  ConsoleSignal seen;
  switch (event) {
    case CTRL_C_EVENT:
      seen = ConsoleSignal::interrupt;
      break;
    case CTRL_BREAK_EVENT:
      seen = ConsoleSignal::breakKey;
      break;
    case CTRL_CLOSE_EVENT:
      closeArrived.store(true);
      seen = ConsoleSignal::windowClose;
      break;
    case CTRL_LOGOFF_EVENT:
    case CTRL_SHUTDOWN_EVENT:
      seen = ConsoleSignal::termination;
      break;
    default:
      return FALSE;  // an event of no concern here: the next handler's
  }
  // The handler ends the process; it returns only when the run is already
  // ending on another thread, which then ends the process.
  eventHandler(seen, ControlDelivery::ownThread);
  parkThread();
}

}  // namespace

ControlDelivery startControlEvents(ControlHandler handler) noexcept {
  eventHandler = handler;
  SetConsoleCtrlHandler(onControlEvent, TRUE);
  return ControlDelivery::ownThread;
}

void stopAsAsked() noexcept {
  // A Windows console has no stop key: nothing asks for it.
}

bool closeEventPending() noexcept { return closeArrived.load(); }

// Closing the console window always is an event: Windows has no nohup.
bool hangUpIgnored() noexcept { return false; }

// Windows ends a process by exceptions, not by signals: nothing to take.
void runBeforeDeath(BeforeDeath) noexcept {}

void endByTermination() noexcept {
  // The status that Windows gives a console process ended by its console.
  ExitProcess(static_cast<UINT>(STATUS_CONTROL_C_EXIT));
}

}  // namespace textio::platform
