// Console input: records, character reads and list-directed reads.
//
// Every read works on the console input unit (-4).  A condition is returned
// with that unit and, for a failed read, the operating system's error code:
//   24  end of input before a record (or a value) could be had
//   39  a read failure other than end of input (osError set)
//   59  list-directed syntax error
//   64  a value that cannot be converted to a single
//   98  no memory for a longer input line
#pragma once

#include <cstddef>

#include "textio/condition.h"

namespace textio {

// Format-directed character read of one record into a target of `length`
// characters through a field of `width` characters (S2: 260/260, S32: 1/1).
// The field is the record's first `width` characters, blank-padded; when the
// field is wider than the target its rightmost `length` characters are taken,
// when it is narrower the target is completed with blanks.
Condition readCharacter(char* target, std::size_t length, std::size_t width);

// List-directed read of singles into targets[0..count).  A null value or a
// slash leaves a target as it was; targets assigned before a condition keep
// their new values.
Condition readSingles(float* const* targets, std::size_t count);

// How records are taken from the console input's descriptor.
enum class ConsoleReadMode {
  // Whole lines from a terminal, single bytes from anything else.
  automatic,
  // As many bytes as the descriptor gives in one request; bytes that follow
  // a line end are kept for the next record.
  wholeLines,
  // One byte per request, so that nothing after a record's line end is
  // taken from the descriptor.
  singleBytes,
};

// Connects the console input unit to `fd` (standard input at the start of
// the run) and forgets any buffered input.  The descriptor stays the
// caller's: it is never closed here.
void attachConsoleInput(int fd, ConsoleReadMode mode = ConsoleReadMode::automatic) noexcept;

// Back to standard input in automatic mode, with the record buffer released.
void resetConsoleInput() noexcept;

// The allocator that grows the record buffer (realloc semantics; nullptr
// means failure).  Tests substitute one that fails to reach the out-of-memory
// path; nullptr restores std::realloc.
using InputBufferReallocate = void* (*)(void* block, std::size_t size) noexcept;
void setInputBufferReallocate(InputBufferReallocate reallocate) noexcept;

}  // namespace textio
