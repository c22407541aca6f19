// The signals whose default action ends the process, for code that must put
// something back before the process dies of one (a temporary file to take
// away): one list, so that no such signal is forgotten.  SIGKILL and
// SIGSTOP cannot be caught and are not in it.
#pragma once

#include <signal.h>

namespace textio::platform::posix {

// Those of a fixed number; the real-time signals come at run time.
inline constexpr int fixedDeadlySignals[] = {
    SIGHUP,  SIGINT,  SIGQUIT, SIGILL,  SIGTRAP, SIGABRT, SIGBUS,    SIGFPE,  SIGUSR1, SIGSEGV,
    SIGUSR2, SIGPIPE, SIGALRM, SIGTERM, SIGXCPU, SIGXFSZ, SIGVTALRM, SIGPROF, SIGSYS,
#ifdef __linux__
    // Ignored by default elsewhere (SIGIO on the BSDs), ending on Linux.
    SIGIO,   SIGPWR,  SIGSTKFLT,
#endif
};

// Calls `use` with each signal whose default ends the process, the
// real-time ones (SIGRTMIN to SIGRTMAX, whose numbers the C library sets
// at run time) last.
template <class Use>
void forEachDeadlySignal(Use use) {
  for (const int number : fixedDeadlySignals) use(number);
  for (int number = SIGRTMIN; number <= SIGRTMAX; ++number) use(number);
}

// All of them as a set, to block them for a moment.
inline sigset_t deadlySignalSet() {
  sigset_t set;
  sigemptyset(&set);
  forEachDeadlySignal([&](int number) { sigaddset(&set, number); });
  return set;
}

}  // namespace textio::platform::posix
