// Two small system helpers that the unit files share: our descriptors kept
// off the standard streams, and a short sleep that signals do not cut.
#pragma once

namespace textio {

// Keeps a descriptor of ours off 0, 1 and 2: when the process was started
// with a standard stream closed, the results file (or the console device)
// must not become the console output or input by accident.  A negative fd
// is passed through with errno as it was.
int aboveStandardStreams(int fd) noexcept;

// Sleeps for `ms` milliseconds, resuming after an interrupting signal.
void sleepMilliseconds(long ms) noexcept;

}  // namespace textio
