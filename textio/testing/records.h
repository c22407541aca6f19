// A whole record handed to a unit's record path from outside a statement,
// for the tests of the record path itself: the program's statements compose
// their records in the unit's buffer (textio/unit_records.h).
#pragma once

#include "textio/internal_only.h"

#include <cstddef>
#include <cstdint>

#include "textio/condition.h"

namespace textio {

// Hands one record to the operating system at once, with CR LF appended
// unless leaveOpen is set.  Failures: writeToReadOnlyFile (nothing
// written), writeError with the system's error (the write or the cut after the
// first record failed).
Condition putRecord(std::int32_t unit, const char* chars, std::size_t length, bool leaveOpen);

}  // namespace textio
