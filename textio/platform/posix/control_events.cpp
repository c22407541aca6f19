// Console control events on POSIX: the interrupt, quit, hang-up and
// termination signals, received by a thread of their own with sigwait(2).
#include <csignal>

#include <pthread.h>
#include <unistd.h>

#include "textio/platform/platform.h"

namespace textio::platform {
namespace {

ControlHandler eventHandler = nullptr;

sigset_t controlSignals() noexcept {
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, SIGINT);
  sigaddset(&set, SIGQUIT);
  sigaddset(&set, SIGHUP);
  sigaddset(&set, SIGTERM);
  return set;
}

// The event a control signal stands for: Ctrl-C, Ctrl-\ (the break key),
// the terminal hung up, or `kill`.
bool eventOf(int signalNumber, ConsoleEvent& event) noexcept {
  switch (signalNumber) {
    case SIGINT:
      event = ConsoleEvent::interrupt;
      return true;
    case SIGQUIT:
      event = ConsoleEvent::breakKey;
      return true;
    case SIGHUP:
      event = ConsoleEvent::windowClose;
      return true;
    case SIGTERM:
      event = ConsoleEvent::termination;
      return true;
    default:
      return false;
  }
}

void* receiveControlSignals(void*) {
  const sigset_t set = controlSignals();
  for (;;) {
    int signalNumber = 0;
    ConsoleEvent event;
    if (sigwait(&set, &signalNumber) == 0 && eventOf(signalNumber, event))
      eventHandler(event, ControlDelivery::ownThread);
  }
}

}  // namespace

ControlDelivery startControlEvents(ControlHandler handler) noexcept {
  eventHandler = handler;
  const sigset_t set = controlSignals();
  pthread_sigmask(SIG_BLOCK, &set, nullptr);
  pthread_t thread;
  if (pthread_create(&thread, nullptr, receiveControlSignals, nullptr) == 0) pthread_detach(thread);
  return ControlDelivery::ownThread;
}

bool closeEventPending() noexcept {
  sigset_t pending;
  return sigpending(&pending) == 0 && sigismember(&pending, SIGHUP) == 1;
}

void endByTermination() noexcept {
  signal(SIGTERM, SIG_DFL);
  sigset_t term;
  sigemptyset(&term);
  sigaddset(&term, SIGTERM);
  pthread_sigmask(SIG_UNBLOCK, &term, nullptr);
  raise(SIGTERM);
  _exit(128 + SIGTERM);  // not reached: the default action ends the process
}

}  // namespace textio::platform
