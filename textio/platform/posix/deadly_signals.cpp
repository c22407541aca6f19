// The signals that end the process without being a console control event
// (SIGUSR1, SIGALRM, SIGXCPU, SIGSEGV, SIGABRT, the real-time signals, ...):
// an action of the layer's first (the terminal's modes put back), then the
// death the signal asks for, as if nothing had been in the way.
#include <csignal>

#include <pthread.h>

#include "textio/platform/platform.h"
#include "textio/platform/posix/deadly_signals.h"

namespace textio::platform {
namespace {

// The signals taken here: every one whose default action ends the process
// (the one list of them), but for the console control signals, which a
// thread of their own takes, and SIGPIPE and SIGXFSZ, which the process
// ignores so that a write fails instead.
bool takenHere(int number) noexcept {
  switch (number) {
    case SIGINT:
    case SIGQUIT:
    case SIGHUP:
    case SIGTERM:
    case SIGPIPE:
    case SIGXFSZ: return false;
    default: return true;
  }
}

BeforeDeath actionBeforeDeath = nullptr;

// Runs the action, then dies of the signal with its default action: raised
// again and let through on this thread, it ends the process here (with a
// core where the signal makes one).  A fault that the handler returned to
// would come again with the default action in place.
void actThenDie(int number) {
  if (actionBeforeDeath != nullptr) actionBeforeDeath();
  struct sigaction byDefault {};
  byDefault.sa_handler = SIG_DFL;
  sigemptyset(&byDefault.sa_mask);
  sigaction(number, &byDefault, nullptr);
  sigset_t only;
  sigemptyset(&only);
  sigaddset(&only, number);
  pthread_sigmask(SIG_UNBLOCK, &only, nullptr);
  raise(number);
}

// Takes the signal unless whoever started the process ignores it (it then
// stays ignored) or a handler is already in place (a sanitizer's runtime,
// whose own report must not be lost).
void takeBeforeDeath(int number) noexcept {
  struct sigaction before {};
  if (sigaction(number, nullptr, &before) != 0) return;
  if (before.sa_handler != SIG_DFL || (before.sa_flags & SA_SIGINFO) != 0) return;
  struct sigaction action {};
  action.sa_handler = actThenDie;
  sigemptyset(&action.sa_mask);
  sigaction(number, &action, nullptr);
}

}  // namespace

void runBeforeDeath(BeforeDeath action) noexcept {
  actionBeforeDeath = action;
  posix::forEachDeadlySignal([](int number) {
    if (takenHere(number)) takeBeforeDeath(number);
  });
}

}  // namespace textio::platform
