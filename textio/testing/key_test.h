// The key test on its own: whether a key press waits, without waiting.  The
// program only waits (units.h, waitForKey); the test of the terminal layer
// asks this directly, through the testing library.
#pragma once

#include "textio/internal_only.h"

namespace textio {

// True when a key press is waiting on the controlling terminal; the key is
// not consumed.  In the terminal's ordinary line mode the terminal offers
// typed characters only once Enter completes the line; waitForKey switches
// to key-at-a-time mode first.  False when the process has no terminal.
bool keyPending();

}  // namespace textio
