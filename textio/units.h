// Units, records and the end of the run.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "textio/condition.h"

namespace textio {

// Connects unit 1 to the results file named by the 260-character name.
Condition openResults(std::string_view name);

// Hands one record to the operating system at once, with CR LF appended
// unless leaveOpen is set.
Condition putRecord(std::int32_t unit, const char* chars, std::size_t length, bool leaveOpen);

// The name a report shows for the unit ("CONOUT$", "CONIN$", or the
// results file's name as recorded when it was opened).
std::string_view unitName(std::int32_t unit) noexcept;

// Closes every connected unit (the results file; the console streams stay
// open).  Safe to call from the console control thread.
void closeAllUnits() noexcept;

// Puts the terminal back into the modes it had before the key wait changed
// them; does nothing when they were not changed.  Safe to call from the
// console control thread.
void restoreConsole() noexcept;

[[noreturn]] void stopRun(std::string_view stopText);
[[noreturn]] void endRun();

// True when a key press is waiting on the controlling terminal; the key is
// not consumed.
bool keyPending();

// The final key wait: returns once keyPending() would be true, blocking
// rather than spinning; returns at once when the process has no
// controlling terminal.  The terminal is put into non-canonical mode without
// echo only for the wait and restored on every way out.
void waitForKey();

}  // namespace textio
