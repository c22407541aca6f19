// The terminal on POSIX: the controlling terminal as the console device,
// the key test and wait by poll(2), and key-at-a-time mode by termios.
#include <atomic>
#include <cerrno>

#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include "textio/platform/platform.h"
#include "textio/platform/posix/descriptors.h"

namespace textio::platform {
namespace {

using posix::descriptor;

// The modes before key mode; written by the program's thread before it
// changes them, read by whichever thread puts them back.
termios savedModes{};
std::atomic<bool> modesSaved{false};

}  // namespace

ErrorCode openConsoleDevice(Handle& console) noexcept {
  console = noHandle;
  // ENXIO is the system's own "no controlling terminal"; any other refusal
  // comes from a terminal that is there.
  const ErrorCode error = posix::openAboveStandardStreams("/dev/tty", O_RDWR, console);
  return error == ENXIO ? 0 : error;
}

bool consoleKeyPending(Handle console) noexcept {
  pollfd look{descriptor(console), POLLIN, 0};
  int ready;
  while ((ready = poll(&look, 1, 0)) < 0 && errno == EINTR) {
  }
  return ready > 0 && (look.revents & POLLIN) != 0;
}

bool enterKeyMode(Handle console) noexcept {
  termios modes{};
  if (tcgetattr(descriptor(console), &modes) != 0) return false;
  savedModes = modes;
  modesSaved.store(true);
  modes.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO);
  modes.c_cc[VMIN] = 1;
  modes.c_cc[VTIME] = 0;
  // TCSANOW: keys typed before the wait began stay queued (TCSAFLUSH would
  // throw them away) and now count.
  tcsetattr(descriptor(console), TCSANOW, &modes);
  return true;
}

void restoreSavedModes(Handle console) noexcept {
  if (modesSaved.load()) tcsetattr(descriptor(console), TCSANOW, &savedModes);
}

ConsoleWait awaitKey(Handle console) noexcept {
  pollfd want{descriptor(console), POLLIN, 0};
  for (;;) {
    if (poll(&want, 1, -1) < 0) {
      if (errno == EINTR) continue;
      return ConsoleWait::closed;  // the wait cannot go on: no key can come
    }
    if ((want.revents & (POLLHUP | POLLERR | POLLNVAL)) != 0) return ConsoleWait::closed;
    return ConsoleWait::keyPending;
  }
}

ConsoleState consoleState(Handle handle) noexcept {
  // A hung-up terminal refuses every request with EIO; a descriptor that
  // is no terminal refuses with ENOTTY.
  termios modes;
  if (tcgetattr(descriptor(handle), &modes) == 0) return ConsoleState::terminal;
  return errno == EIO ? ConsoleState::closed : ConsoleState::notTerminal;
}

}  // namespace textio::platform
