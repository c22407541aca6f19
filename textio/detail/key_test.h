// The key test on its own: whether a key press waits, without waiting.  The
// program only waits (units.h, waitForKey); the test of the terminal layer
// asks this directly, through ulpx_textio_internal_access.  And the console
// device's open, which the set-up of the units makes.
#pragma once

#include "textio/detail/internal_only.h"

#include "textio/condition.h"

namespace textio {

// Opens the console device for the run.  The process without a console
// (no controlling terminal) is no failure; a console that is there but
// cannot be opened (too many open files, no permission) is a failed open
// of the console input unit, with the message of its cause.
Condition connectConsole() noexcept;

// True when a key press is waiting on the controlling terminal; the key is
// not consumed.  In the terminal's ordinary line mode the terminal offers
// typed characters only once Enter completes the line; waitForKey switches
// to key-at-a-time mode first.  False when the process has no terminal.
bool keyPending();

}  // namespace textio
