// The signals that end the process without being a console control event
// (SIGUSR1, SIGALRM, SIGXCPU, SIGSEGV, SIGABRT, the real-time signals, ...):
// an action of the layer's first (the terminal's modes put back), then the
// death the signal asks for, as if nothing had been in the way.
#include <csignal>

#include <pthread.h>

#include "textio/platform/platform.h"

namespace textio::platform {
namespace {

// Every signal whose default action ends the process, but for the console
// control signals (a thread of their own takes them), SIGKILL (nobody can)
// and SIGPIPE and SIGXFSZ, which the process ignores so that a write fails
// instead.  The real-time signals are added where they are taken.
constexpr int deadlySignalNumbers[] = {
    SIGUSR1, SIGUSR2, SIGALRM, SIGVTALRM, SIGPROF, SIGIO,  SIGPWR, SIGXCPU, SIGSTKFLT,
    SIGABRT, SIGSEGV, SIGBUS,  SIGFPE,    SIGILL,  SIGSYS, SIGTRAP,
};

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
  for (int number : deadlySignalNumbers) takeBeforeDeath(number);
  for (int number = SIGRTMIN; number <= SIGRTMAX; ++number) takeBeforeDeath(number);
}

}  // namespace textio::platform
