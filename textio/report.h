// Run-time error reports and the console control events.
#pragma once

#include "textio/condition.h"

namespace textio {

// Reports the condition on the error stream; a severe message closes the
// units and ends the process with the message number as exit status.
[[noreturn]] void reportCondition(const Condition& condition);

// Routes the interrupt, break and hang-up signals to a thread of their own,
// which reports them and ends the run.  Called once, before the first
// statement.
void installConsoleControlHandler();

}  // namespace textio
