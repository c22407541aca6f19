// Runs one shell command as a user at a terminal would: in a new session
// whose controlling terminal is a fresh pseudo-terminal, with nothing ever
// typed into it.  A command that waits for a key or for input therefore
// waits until the time limit, and is reported and killed.
//   run_in_terminal SECONDS COMMAND
// Copies what the terminal shows to standard output; exits with the
// command's status, 124 when it did not end within SECONDS.
#include <pty.h>
#include <signal.h>
#include <sys/wait.h>
#include <poll.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>

namespace {

constexpr int timedOut = 124;

// The status the shell would give: the exit status, or 128 + the signal.
int shellStatus(int status) {
  if (WIFEXITED(status)) return WEXITSTATUS(status);
  if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
  return 1;
}

// Copies what the terminal shows, waiting at most waitMs for it to show
// something; true when something was copied.
bool copyScreen(int terminal, int waitMs) {
  pollfd look{terminal, POLLIN, 0};
  if (poll(&look, 1, waitMs) <= 0 || (look.revents & POLLIN) == 0) return false;
  char bytes[4096];
  const ssize_t got = read(terminal, bytes, sizeof bytes);
  if (got <= 0) return false;  // EIO: every process has closed the terminal
  std::fwrite(bytes, 1, static_cast<std::size_t>(got), stdout);
  std::fflush(stdout);
  return true;
}

// Waits for the command, copying the screen meanwhile; the command's whole
// session is killed when the time is up.
int awaitCommand(pid_t child, int terminal, int seconds) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
  for (;;) {
    int status = 0;
    if (waitpid(child, &status, WNOHANG) == child) {
      while (copyScreen(terminal, 0)) {
      }
      kill(-child, SIGKILL);  // what the command left running goes with it
      return shellStatus(status);
    }
    if (std::chrono::steady_clock::now() >= deadline) {
      kill(-child, SIGKILL);
      waitpid(child, &status, 0);
      std::printf("\nrun_in_terminal: the command did not end within %d s\n", seconds);
      return timedOut;
    }
    // Nothing shown, or a terminal already closed by all but the command's
    // last process: look again shortly.
    if (!copyScreen(terminal, 100)) usleep(20 * 1000);
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3 || std::atoi(argv[1]) <= 0) {
    std::fprintf(stderr, "usage: run_in_terminal SECONDS COMMAND\n");
    return 2;
  }
  int terminal = -1;
  const pid_t child = forkpty(&terminal, nullptr, nullptr, nullptr);
  if (child < 0) {
    std::perror("run_in_terminal: forkpty");
    return 2;
  }
  if (child == 0) {
    execl("/bin/bash", "bash", "-c", argv[2], static_cast<char*>(nullptr));
    std::perror("run_in_terminal: bash");
    _exit(127);
  }
  return awaitCommand(child, terminal, std::atoi(argv[1]));
}
