// The dialogue driver: the whole life of the program between the set-up of
// the I/O layer and the normal end of the run.
#pragma once

#include <cstdint>
#include <string_view>

#include "explore/statements.h"

namespace explore {

// Digit count of the current value's exponent, a minus sign included; the
// run-time width of the value line's exponent field.  8 until the first value.
extern std::int32_t expDigits;

// resultsName from baseName: trailing blanks (code 32 only) removed, ".rez"
// appended, blank-padded or cut to nameLength characters.
void makeResultsName(const char* baseName, char* resultsName) noexcept;

// resultsName without its trailing blanks, as the closing message shows it.
std::string_view shownName(const char* resultsName) noexcept;

// Asks for the file name, writes the preamble, runs the range dialogue and
// the final key wait.  Returns only after the key wait; STOP and every
// error end the process inside.
void runDialogue();

}  // namespace explore
