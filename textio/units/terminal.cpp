// The terminal: the console device, the key wait in key-at-a-time mode,
// and putting the terminal's modes back.
#include "textio/units/terminal.h"

#include <atomic>

#include "textio/platform/platform.h"
#include "textio/units.h"

namespace textio {
namespace {

constexpr platform::Handle notYetOpened = -2;
static_assert(notYetOpened != platform::noHandle);
std::atomic<platform::Handle> consoleDeviceHandle{notYetOpened};

}  // namespace

platform::Handle units::consoleDevice() noexcept {
  platform::Handle handle = consoleDeviceHandle.load();
  if (handle != notYetOpened) return handle;
  handle = platform::openConsoleDevice();
  consoleDeviceHandle.store(handle);
  return handle;
}

namespace {

// The terminal modes while the key wait runs.  The program's thread moves
// idle -> changing -> keyMode and back; restoreConsole may run on the console
// control thread at any moment, so whoever takes the state away from
// `changing` or `keyMode` puts the saved modes back.
enum KeyModeState : int { idle, changing, keyMode };
std::atomic<int> keyModeState{idle};
std::atomic<bool> keyModeApplied{false};  // the switch into key mode has returned

void applySavedModes() noexcept {
  const platform::Handle handle = consoleDeviceHandle.load();
  if (handle != notYetOpened && handle != platform::noHandle) platform::restoreSavedModes(handle);
}

bool enterKeyMode(platform::Handle console) noexcept {
  keyModeApplied.store(false);
  keyModeState.store(changing);
  if (!platform::enterKeyMode(console)) {
    int expected = changing;
    keyModeState.compare_exchange_strong(expected, idle);
    keyModeApplied.store(true);
    return false;
  }
  keyModeApplied.store(true);
  int expected = changing;
  if (!keyModeState.compare_exchange_strong(expected, keyMode)) {
    applySavedModes();  // restoreConsole ran meanwhile: the wait is over
    return false;
  }
  return true;
}

}  // namespace

void restoreConsole() noexcept {
  int was = keyModeState.exchange(idle);
  if (was == idle) return;
  if (was == changing) {
    // The program's thread is inside its switch into key mode; let it
    // return so that ours comes after it.
    for (int waited = 0; !keyModeApplied.load() && waited < 100; ++waited) platform::sleepMilliseconds(1);
  }
  applySavedModes();
}

KeyWaitEnd waitForKey() {
  const platform::Handle console = units::consoleDevice();
  if (console == platform::noHandle) return KeyWaitEnd::noConsole;
  // Modes that cannot be read: no key mode, and no wait (as without a
  // terminal).  A run ending meanwhile on another thread ends the process.
  if (!enterKeyMode(console)) return KeyWaitEnd::noConsole;
  const platform::ConsoleWait outcome = platform::awaitKey(console);
  restoreConsole();
  return outcome == platform::ConsoleWait::closed ? KeyWaitEnd::consoleClosed : KeyWaitEnd::keyPending;
}

}  // namespace textio
