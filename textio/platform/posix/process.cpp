// The process on POSIX: set-up, the end, parking, sleeping, the clock, the
// standard streams and the system's error texts.
#include <cerrno>
#include <csignal>
#include <cstring>
#include <ctime>

#include <sys/ioctl.h>
#include <unistd.h>

#include "textio/platform/platform.h"

namespace textio::platform {

ErrorCode notConnectedError() noexcept { return EBADF; }

const char* errorText(ErrorCode error) noexcept {
  // strerrordesc_np (glibc) gives the untranslated text from a constant
  // table: no locale, no allocation, safe on any thread.
  return strerrordesc_np(error);
}

void prepareProcess() noexcept {
  // A console output that is a pipe whose reader has gone must give its
  // write error (EPIPE) rather than kill the run without a word; a results
  // file that reaches the file-size limit likewise (EFBIG), so that the
  // file can be cut back to its last whole record and the failure reported.
  signal(SIGPIPE, SIG_IGN);
  signal(SIGXFSZ, SIG_IGN);
}

void exitProcess(int status) noexcept { _exit(status); }

void parkThread() noexcept {
  for (;;) pause();
}

void sleepMilliseconds(long ms) noexcept {
  timespec pause{ms / 1000, ms % 1000 * 1000000L};
  while (nanosleep(&pause, &pause) != 0 && errno == EINTR) {
  }
}

std::int64_t monotonicNanoseconds() noexcept {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<std::int64_t>(now.tv_sec) * 1'000'000'000 + now.tv_nsec;
}

Handle standardStream(StandardStream stream) noexcept {
  switch (stream) {
    case StandardStream::input:
      return STDIN_FILENO;
    case StandardStream::output:
      return STDOUT_FILENO;
    case StandardStream::error:
      return STDERR_FILENO;
  }
  return noHandle;
}

bool isTerminal(Handle handle) noexcept { return isatty(static_cast<int>(handle)) == 1; }

int terminalColumns(Handle handle) noexcept {
  winsize size{};
  return ioctl(static_cast<int>(handle), TIOCGWINSZ, &size) == 0 ? size.ws_col : 0;
}

}  // namespace textio::platform
