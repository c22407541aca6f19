// The console device the terminal's modes and the key wait work on.
#pragma once

#include "textio/internal_only.h"

#include "textio/condition.h"
#include "textio/platform/platform.h"

namespace textio::units {

// The console is the controlling terminal, whatever standard input is.
// Opened once, by the program's thread at set-up; noHandle when the process
// has none.
platform::Handle consoleDevice() noexcept;

// Opens the console device for the run, at set-up.  The process without a
// console (no controlling terminal) is no failure; a console that is there
// but cannot be opened (too many open files, no permission) is a failed
// open of the console input unit, with the message of its cause.
Condition connectConsole() noexcept;

}  // namespace textio::units
