// Console control events on POSIX: the interrupt, quit, hang-up,
// termination and stop signals, received by a thread of their own with
// sigwait(2), or, when no thread can be made or its wait fails, by signal
// handlers; and the stop itself.
#include <cerrno>
#include <csignal>
#include <cstddef>

#include <pthread.h>
#include <unistd.h>

#include "textio/platform/platform.h"

namespace textio::platform {
namespace {

ControlHandler eventHandler = nullptr;

constexpr int controlSignalNumbers[] = {SIGINT, SIGQUIT, SIGHUP, SIGTERM, SIGTSTP};

// A parent that set a console signal to be ignored keeps it ignored: the
// stop key under a shell without job control, the interrupt and quit keys
// for a background job of a non-interactive shell, the hang-up under
// nohup.  A termination request is always taken (it restores the
// terminal before the end it asks for).
constexpr int ignorableSignalNumbers[] = {SIGINT, SIGQUIT, SIGHUP, SIGTSTP};
sigset_t ignoredAtStart;

bool isIgnored(int number) noexcept {
  struct sigaction now {};
  return sigaction(number, nullptr, &now) == 0 && now.sa_handler == SIG_IGN;
}

void noteIgnoredAtStart() noexcept {
  sigemptyset(&ignoredAtStart);
  for (int number : ignorableSignalNumbers)
    if (isIgnored(number)) sigaddset(&ignoredAtStart, number);
}

bool taken(int number) noexcept { return sigismember(&ignoredAtStart, number) != 1; }

sigset_t controlSignals() noexcept {
  sigset_t set;
  sigemptyset(&set);
  for (int number : controlSignalNumbers)
    if (taken(number)) sigaddset(&set, number);
  return set;
}

// The event a control signal stands for: Ctrl-C, Ctrl-\ (the break key),
// the terminal hung up, or `kill`.
ConsoleSignal eventOf(int signalNumber) noexcept {
  switch (signalNumber) {
    case SIGINT:
      return ConsoleSignal::interrupt;
    case SIGQUIT:
      return ConsoleSignal::breakKey;
    case SIGHUP:
      return ConsoleSignal::windowClose;
    case SIGTSTP:
      return ConsoleSignal::stop;
    default:
      return ConsoleSignal::termination;
  }
}

// How the signal handlers deliver: on the thread they interrupt, unless the
// receiving thread has taken them over.
ControlDelivery handlerDelivery = ControlDelivery::interruptedThread;

void onControlSignal(int signalNumber) { eventHandler(eventOf(signalNumber), handlerDelivery); }

// The signals are handled where they arrive, each with the others blocked
// meanwhile.
void handleWhereTheyArrive() noexcept {
  struct sigaction action {};
  action.sa_handler = onControlSignal;
  action.sa_mask = controlSignals();
  action.sa_flags = SA_RESTART;
  for (int number : controlSignalNumbers)
    if (taken(number)) sigaction(number, &action, nullptr);
}

// A wait that fails for good (it never should; a filter on system calls
// can make it) must not leave the signals blocked with nobody to take
// them: the run could then be ended by SIGKILL alone.  The handlers take
// over on this thread, the only one that lets the signals through, which
// has nothing else to do and may wait for the program's thread.
[[noreturn]] void handOverToHandlers() noexcept {
  handlerDelivery = ControlDelivery::ownThread;
  handleWhereTheyArrive();
  const sigset_t set = controlSignals();
  pthread_sigmask(SIG_UNBLOCK, &set, nullptr);
  parkThread();
}

void* receiveControlSignals(void*) {
  const sigset_t set = controlSignals();
  for (;;) {
    int signalNumber = 0;
    const int error = sigwait(&set, &signalNumber);
    if (error == 0) {
      eventHandler(eventOf(signalNumber), ControlDelivery::ownThread);
    } else if (error != EINTR) {
      handOverToHandlers();
    }
  }
}

// The receiving thread's stack, a part of the program's own memory: the
// thread needs no mapping of its own, so neither a limit on the address
// space nor a huge stack limit (which the threads library would take as
// the size of a new thread's stack) can keep it from being made.  The
// report it writes needs about 20 KiB; under a sanitizer the stack also
// holds the sanitizer's own thread state (ThreadSanitizer's takes some
// 900 KiB of it).  The threads library refuses a stack below its least
// size, which is 128 KiB on 64-bit ARM (for that processor's large signal
// frames): 64 KiB there would leave the events without their thread.
// ULPX_SANITIZED is set by every sanitizer build, with either compiler.
#if defined(ULPX_SANITIZED)
constexpr std::size_t receiverStackBytes = 4 * 1024 * 1024;
#else
constexpr std::size_t receiverStackBytes = 256 * 1024;
#endif
alignas(64) char receiverStack[receiverStackBytes];

bool startReceiver() noexcept {
  pthread_attr_t attributes;
  if (pthread_attr_init(&attributes) != 0) return false;
  bool started = pthread_attr_setstack(&attributes, receiverStack, sizeof receiverStack) == 0 &&
                 pthread_attr_setdetachstate(&attributes, PTHREAD_CREATE_DETACHED) == 0;
  pthread_t thread;
  started = started && pthread_create(&thread, &attributes, receiveControlSignals, nullptr) == 0;
  pthread_attr_destroy(&attributes);
  return started;
}

}  // namespace

ControlDelivery startControlEvents(ControlHandler handler) noexcept {
  eventHandler = handler;
  noteIgnoredAtStart();
  const sigset_t set = controlSignals();
  pthread_sigmask(SIG_BLOCK, &set, nullptr);
  if (startReceiver()) return ControlDelivery::ownThread;
  // No thread could be made (a limit on the user's processes).
  handleWhereTheyArrive();
  pthread_sigmask(SIG_UNBLOCK, &set, nullptr);
  return ControlDelivery::interruptedThread;
}

void stopAsAsked() noexcept {
  // The stop signal again, with its default action, let through on this
  // thread alone: the kernel stops the whole process as the key asked, and
  // the call returns once the process is continued.  The receiving thread
  // took the first one from its wait; a handler runs with it blocked.  Safe
  // in a signal handler too.
  struct sigaction stopping {};
  stopping.sa_handler = SIG_DFL;
  struct sigaction before {};
  sigaction(SIGTSTP, &stopping, &before);
  sigset_t stop;
  sigemptyset(&stop);
  sigaddset(&stop, SIGTSTP);
  sigset_t mask;
  pthread_sigmask(SIG_BLOCK, &stop, &mask);
  raise(SIGTSTP);
  pthread_sigmask(SIG_UNBLOCK, &stop, nullptr);
  pthread_sigmask(SIG_SETMASK, &mask, nullptr);
  sigaction(SIGTSTP, &before, nullptr);
}

bool closeEventPending() noexcept {
  sigset_t pending;
  return sigpending(&pending) == 0 && sigismember(&pending, SIGHUP) == 1;
}

bool hangUpIgnored() noexcept { return !taken(SIGHUP); }

void endByTermination() noexcept {
  // Safe in a signal handler too: every call here is.
  signal(SIGTERM, SIG_DFL);
  sigset_t term;
  sigemptyset(&term);
  sigaddset(&term, SIGTERM);
  pthread_sigmask(SIG_UNBLOCK, &term, nullptr);
  raise(SIGTERM);
  _exit(128 + SIGTERM);  // not reached: the default action ends the process
}

}  // namespace textio::platform
