// A unit's record buffer as the statements that compose a record in place
// reach it: the format interpreter, list-directed output and the compiled
// formats.  The unit's own state stays behind textio/output_unit.h.
#pragma once

#include "textio/compiled_path_only.h"

#include <cstdint>

#include "textio/condition.h"
#include "textio/units/record_buffer.h"

namespace textio {

// The record buffer of output unit -1 or 1, created on first use (null for
// any other unit, or when its first allocation fails).  Every statement
// meets a missing buffer with 66: a record has nowhere to go, which is
// what 66 says, whether for want of memory or of an output unit.
RecordBuffer* recordBuffer(std::int32_t unit) noexcept;

// Writes the record (start to high-water mark) as putRecord does, with
// leaveOpen = the no-terminator mark, then begins the next record.  A record
// of the unit's own buffer takes its CR LF in the buffer's spare bytes and
// goes out in one system call.
Condition finishRecord(std::int32_t unit, RecordBuffer& record) noexcept;

}  // namespace textio
