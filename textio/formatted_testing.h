// Statements of the format interpreter passed one item per call, for the
// tests of format control: where it stops between items, and what a
// further item meets after a condition.  The program passes whole
// statements (textio/formatted.h).
#pragma once

#include <cstdint>

#include "textio/condition.h"
#include "textio/formatted.h"

namespace textio::formattedtesting {

// Starts a statement on the unit and runs format control until the first
// item is used and the next data edit descriptor is reached, or until the
// statement ends (always so when `first` is null, or when no more items
// follow).  The format must outlive the statement.
Condition formattedWriteFirst(std::int32_t unit, const Format& format, const ItemRef* first, bool moreFollow);

// Passes the next item of the statement; the call that says no more
// follow ends it.  After a condition, later calls of the same statement
// write nothing and return that condition again.
Condition formattedWriteNext(const ItemRef& item, bool moreFollow);

}  // namespace textio::formattedtesting
