// The dialogue driver: the whole life of the program between the set-up of
// the I/O layer and the normal end of the run.
#pragma once

#include <cstdint>
#include <string_view>

#include "explore/statements.h"

namespace explore {

// Asks for the file name, writes the preamble, runs the range dialogue and
// the final key wait.  Returns only after the key wait; STOP and every
// error end the process inside.
void runDialogue();

}  // namespace explore
