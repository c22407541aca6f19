// System calls made to fail in a process of a test's own: a seccomp filter
// that answers chosen calls with an error instead of making them.
#pragma once

#include <vector>

namespace failing {

// A system call that fails with `error` instead of being made: every call,
// or, when `argument` is 0 to 5, only those whose argument of that place
// (its low 32 bits) masked with `mask` is `value`.
struct FailingCall {
  long number;  // SYS_fsync, ...
  int error;    // EIO, ...
  int argument = -1;
  unsigned mask = 0;
  unsigned value = 0;
};

// Sets the filter on the calling process (a child made for the purpose:
// it cannot be taken back) and on every program it starts; every other call,
// and every call of another architecture, is let through.  False when no
// filter can be set here (an architecture without one, a kernel that
// refuses).
bool failCalls(const std::vector<FailingCall>& calls);

}  // namespace failing
