// The console device the terminal's modes and the key wait work on.
#pragma once

#include "textio/internal_only.h"

#include "textio/platform/platform.h"

namespace textio::units {

// The console is the controlling terminal, whatever standard input is.
// Opened once, by the program's thread; noHandle when the process has none.
platform::Handle consoleDevice() noexcept;

}  // namespace textio::units
