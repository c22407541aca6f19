// The console on Windows: CONIN$ as the console device, the key test by a
// look at its input queue (PeekConsoleInput, which removes nothing), the
// key wait, and key-at-a-time input by the console's modes.
#include <atomic>

#include "textio/platform/platform.h"
#include "textio/platform/win32/console_keys.h"
#include "textio/platform/win32/handles.h"

namespace textio::platform {
namespace {

using win32::systemHandle;

// The input modes before key mode; written by the program's thread before
// it changes them, read by whichever thread puts them back.
std::atomic<DWORD> savedMode{0};
std::atomic<bool> modeSaved{false};

// What the console's queue holds: true when a key press is among its events.
// Events are looked at in groups; nothing is taken out.
bool keyPressQueued(HANDLE console, bool& readable) noexcept {
  readable = false;
  DWORD queued = 0;
  if (GetNumberOfConsoleInputEvents(console, &queued) == 0) return false;
  readable = true;
  constexpr DWORD group = 128;
  INPUT_RECORD events[group];
  DWORD looked = 0;
  // PeekConsoleInput always starts at the front: the whole queue up to a
  // limit is read into one buffer, so a long queue is looked at once.
  const DWORD wanted = queued < group ? queued : group;
  if (wanted == 0) return false;
  if (PeekConsoleInputA(console, events, wanted, &looked) == 0) {
    readable = false;
    return false;
  }
  for (DWORD i = 0; i < looked; ++i)
    if (win32::countsAsKeyPress(events[i])) return true;
  return false;
}

}  // namespace

ErrorCode openConsoleDevice(Handle& console) noexcept {
  console = noHandle;
  // The console's input queue, whatever standard input is.
  HANDLE queue = CreateFileA("CONIN$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                             OPEN_EXISTING, 0, nullptr);
  if (queue == INVALID_HANDLE_VALUE) {
    // A process attached to no console has no code page either: that is
    // the system's "no console"; any other refusal comes from a console
    // that is there.
    const ErrorCode refusal = win32::lastError();
    return GetConsoleCP() == 0 ? 0 : refusal;
  }
  if (!win32::isConsole(queue)) {
    CloseHandle(queue);
    return 0;
  }
  console = win32::layerHandle(queue);
  return 0;
}

bool consoleKeyPending(Handle console) noexcept {
  bool readable = false;
  return keyPressQueued(systemHandle(console), readable);
}

bool enterKeyMode(Handle console) noexcept {
  DWORD mode = 0;
  if (GetConsoleMode(systemHandle(console), &mode) == 0) return false;
  savedMode.store(mode);
  modeSaved.store(true);
  // Keys are not echoed and count one at a time; Ctrl-C stays a control
  // event (processed input is kept).  Keys typed before stay queued.
  SetConsoleMode(systemHandle(console), mode & ~static_cast<DWORD>(ENABLE_LINE_INPUT | ENABLE_ECHO_INPUT));
  return true;
}

void restoreSavedModes(Handle console) noexcept {
  if (modeSaved.load()) SetConsoleMode(systemHandle(console), savedMode.load());
}

ConsoleWait awaitKey(Handle console) noexcept {
  HANDLE queue = systemHandle(console);
  for (;;) {
    // The queue's handle is signalled while any event is queued, also one
    // that is no key press (a key release, the mouse); those are left where
    // they are, and the queue is looked at again a little later.
    const DWORD woken = WaitForSingleObject(queue, 100);
    if (woken == WAIT_FAILED) return ConsoleWait::closed;
    bool readable = false;
    if (keyPressQueued(queue, readable)) return ConsoleWait::keyPending;
    if (!readable) return ConsoleWait::closed;  // no key can come
    if (woken == WAIT_OBJECT_0) Sleep(20);
  }
}

ConsoleState consoleState(Handle handle) noexcept {
  // A closed console is told by its close event (closeEventPending), which
  // Windows delivers to the control handler; the handle alone does not say.
  return win32::isConsole(systemHandle(handle)) ? ConsoleState::terminal : ConsoleState::notTerminal;
}

}  // namespace textio::platform
