// The terminal: the console device, the key wait in key-at-a-time mode,
// putting the terminal's modes back, and setting them aside for a stop.
#include "textio/units/terminal.h"

#include <atomic>

#include "textio/units/open_refusal.h"
#include "textio/platform/platform.h"
#include "textio/units.h"

namespace textio {
namespace {

constexpr platform::Handle notYetOpened = -2;
static_assert(notYetOpened != platform::noHandle);
std::atomic<platform::Handle> consoleDeviceHandle{notYetOpened};

}  // namespace

// A caller that skipped set-up (a test of the layer) has the console device
// opened here, where a failure can only count as no console.
platform::Handle units::consoleDevice() noexcept {
  platform::Handle handle = consoleDeviceHandle.load();
  if (handle != notYetOpened) return handle;
  if (platform::openConsoleDevice(handle) != 0) handle = platform::noHandle;
  consoleDeviceHandle.store(handle);
  return handle;
}

namespace {

// The terminal modes while the key wait runs.  The program's thread moves
// idle -> changing -> keyMode and back; a stop moves keyMode -> setAside ->
// changing -> keyMode on the console control thread.  restoreConsole may run
// on either thread at any moment, so whoever takes the state away from
// `changing` or `keyMode` puts the saved modes back.
enum KeyModeState : int { idle, changing, keyMode, setAside };
std::atomic<int> keyModeState{idle};
std::atomic<bool> keyModeApplied{false};  // the switch into key mode has returned

void applySavedModes() noexcept {
  const platform::Handle handle = consoleDeviceHandle.load();
  if (handle != notYetOpened && handle != platform::noHandle) platform::restoreSavedModes(handle);
}

// Switches into key mode from the state `from` (idle for the wait, setAside
// after a stop); false when the state was not `from`, the modes could not
// be read, or restoreConsole ran meanwhile.
bool enterKeyMode(platform::Handle console, int from) noexcept {
  keyModeApplied.store(false);
  if (!keyModeState.compare_exchange_strong(from, changing)) {
    keyModeApplied.store(true);
    return false;
  }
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

Condition units::connectConsole() noexcept {
  platform::Handle handle = platform::noHandle;
  if (platform::ErrorCode refusal = platform::openConsoleDevice(handle)) {
    consoleDeviceHandle.store(platform::noHandle);
    return units::unitOpenFailure(consoleInputUnit, refusal);
  }
  consoleDeviceHandle.store(handle);
  return {};
}

bool setKeyModeAside() noexcept {
  // A switch under way on the program's thread is let finish first.
  for (int waited = 0; keyModeState.load() == changing && waited < 100; ++waited) platform::sleepMilliseconds(1);
  int expected = keyMode;
  if (!keyModeState.compare_exchange_strong(expected, setAside)) return false;
  applySavedModes();
  return true;
}

void resumeKeyMode() noexcept {
  const platform::Handle handle = consoleDeviceHandle.load();
  if (handle != notYetOpened && handle != platform::noHandle) enterKeyMode(handle, setAside);
}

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
  if (!enterKeyMode(console, idle)) return KeyWaitEnd::noConsole;
  const platform::ConsoleWait outcome = platform::awaitKey(console);
  restoreConsole();
  if (outcome == platform::ConsoleWait::keyPending) return KeyWaitEnd::keyPending;
  // A hang-up that the user asked to have ignored (nohup) leaves the run
  // without a terminal, and it ends as such a run does.
  return platform::hangUpIgnored() ? KeyWaitEnd::noConsole : KeyWaitEnd::consoleClosed;
}

}  // namespace textio
