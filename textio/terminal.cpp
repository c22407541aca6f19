// The terminal: the console device, the key-pending test, the key wait in
// key-at-a-time mode, and putting the terminal's modes back.
#include <atomic>
#include <cerrno>

#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include "textio/system_helpers.h"
#include "textio/units.h"

namespace textio {
namespace {

constexpr int notYetOpened = -2;
std::atomic<int> consoleDeviceFd{notYetOpened};

// The console is the controlling terminal, whatever standard input is.
// Opened once, by the program's thread; -1 when the process has none.
int consoleDevice() noexcept {
  int fd = consoleDeviceFd.load();
  if (fd != notYetOpened) return fd;
  fd = aboveStandardStreams(open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC));
  if (fd < 0) fd = -1;
  consoleDeviceFd.store(fd);
  return fd;
}

// The terminal modes while the key wait runs.  The program's thread moves
// idle -> changing -> keyMode and back; restoreConsole may run on the console
// control thread at any moment, so whoever takes the state away from
// `changing` or `keyMode` puts the saved modes back.
enum KeyModeState : int { idle, changing, keyMode };
std::atomic<int> keyModeState{idle};
std::atomic<bool> keyModeApplied{false};  // the tcsetattr into key mode has returned
termios savedModes{};

void applySavedModes() noexcept {
  int fd = consoleDeviceFd.load();
  if (fd >= 0) tcsetattr(fd, TCSANOW, &savedModes);
}

// Key-at-a-time input without echo.  TCSANOW: keys typed before the wait
// began stay queued (TCSAFLUSH would throw them away) and now count.
bool enterKeyMode(int fd) noexcept {
  termios modes{};
  if (tcgetattr(fd, &modes) != 0) return false;
  savedModes = modes;
  modes.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO);
  modes.c_cc[VMIN] = 1;
  modes.c_cc[VTIME] = 0;
  keyModeApplied.store(false);
  keyModeState.store(changing);
  tcsetattr(fd, TCSANOW, &modes);
  keyModeApplied.store(true);
  int expected = changing;
  if (!keyModeState.compare_exchange_strong(expected, keyMode)) {
    applySavedModes();  // restoreConsole ran meanwhile: the wait is over
    return false;
  }
  return true;
}

// Blocks until the terminal has input (or hangs up, or fails: no key can
// come then, and the wait must not spin).
void awaitInput(int fd) noexcept {
  pollfd want{fd, POLLIN, 0};
  while (poll(&want, 1, -1) < 0 && errno == EINTR) {
  }
}

}  // namespace

void restoreConsole() noexcept {
  int was = keyModeState.exchange(idle);
  if (was == idle) return;
  if (was == changing) {
    // The program's thread is inside its tcsetattr into key mode; let it
    // return so that ours comes after it.
    for (int waited = 0; !keyModeApplied.load() && waited < 100; ++waited) sleepMilliseconds(1);
  }
  applySavedModes();
}

bool keyPending() {
  int fd = consoleDevice();
  if (fd < 0) return false;
  pollfd look{fd, POLLIN, 0};
  int ready;
  while ((ready = poll(&look, 1, 0)) < 0 && errno == EINTR) {
  }
  return ready > 0 && (look.revents & POLLIN) != 0;
}

void waitForKey() {
  int fd = consoleDevice();
  if (fd < 0) return;
  if (!enterKeyMode(fd)) return;  // modes unreadable, or the run is ending
  awaitInput(fd);
  restoreConsole();
}

}  // namespace textio
