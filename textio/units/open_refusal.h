// The message for a refused open of the results file, from the system errors
// of the read-write open and of the read-only retry, and for a refused open
// of the console device.  Internal to the unit files (and their tests);
// callers see only openResults and setUpUnits.
#pragma once

#include "textio/internal_only.h"

#include <cstdint>

#include "textio/condition.h"
#include "textio/platform/platform.h"

namespace textio::units {

// `first` is the read-write open's refusal, `retry` the read-only retry's
// (0 when the first refusal allows no retry).  Access denied or a read-only
// medium on either open is 9; otherwise the first refusal names the cause,
// so a retry's error never hides it (29 for a missing directory, 43 for a
// bad name, 42 for a missing device, 30 for the rest).  The error that
// decided is attached.
Condition openRefusal(platform::ErrorCode first, platform::ErrorCode retry) noexcept;

// The message for the refused open of a unit by the refusal's cause, as
// above: 29, 9, 43, 42 or 30, each with the system's error attached.
Condition unitOpenFailure(std::int32_t unit, platform::ErrorCode error) noexcept;

}  // namespace textio::units
