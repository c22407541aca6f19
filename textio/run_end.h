// The one end-of-run guard of the I/O layer: the first thread to end the
// run ends the process, and every other thread stays out of its way.
//
// Two threads can end a run: the program's (normal end, STOP, a severe
// report) and the console control thread (an event).  Whichever claims the
// end first writes its report, closes the units and sets the exit status;
// a thread that arrives second must neither exit with a status of its own
// nor write records or reports meanwhile, so it is parked for good.
#pragma once

#include "textio/internal_only.h"

#include <atomic>

namespace textio {

namespace detail {
extern std::atomic<bool> runEndClaimed;
// constinit: a thread-local with a constant start needs no initialisation
// check on each use, and the record path reads it for every record.
extern constinit thread_local bool runEndClaimedHere;
}  // namespace detail

// Claims the end of the run for the calling thread.  Returns to the first
// thread that calls it (as often as that thread calls it); any other thread
// is parked and never returns.
void claimRunEnd() noexcept;

// True once some thread has claimed the end of the run.
inline bool runEndClaimed() noexcept { return detail::runEndClaimed.load(); }

// True when a thread other than the caller is ending the run.  In line: the
// record path asks it once per record, and the usual answer costs one load.
inline bool anotherThreadEndsTheRun() noexcept {
  return detail::runEndClaimed.load() && !detail::runEndClaimedHere;
}

// Parks the calling thread for good: the thread that ends the run is about
// to end the process.
[[noreturn]] void parkForGood() noexcept;

}  // namespace textio
