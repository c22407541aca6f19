// Test entry points of the console input: attaching the unit to another
// descriptor, choosing how records are requested, and failing buffer growth.
// The program itself never calls these; the unit reads standard input.
#pragma once

#include "textio/internal_only.h"

#include <cstddef>
#include <cstdint>

namespace textio {

// How records are taken from the console input's descriptor.
enum class ConsoleReadMode {
  // Whole lines from a terminal, blocks from a regular file, single bytes
  // from anything else (a pipe, whose bytes cannot be given back).
  automatic,
  // As many bytes as the descriptor gives in one request; bytes that follow
  // a line end are kept for the next record.
  wholeLines,
  // One byte per request, so that nothing after a record's line end is
  // taken from the descriptor.
  singleBytes,
  // Blocks from a regular file, its position set back to just after the
  // record's line end: nothing after it is taken either.
  fileBlocks,
};

// Connects the console input unit to the handle (a descriptor on POSIX;
// standard input at the start of the run) and forgets any buffered input.
// The handle stays the caller's: it is never closed here.
void attachConsoleInput(std::intptr_t handle, ConsoleReadMode mode = ConsoleReadMode::automatic) noexcept;

// Back to standard input in automatic mode, with the record buffer released.
void resetConsoleInput() noexcept;

// The allocator that grows the record buffer (realloc semantics; nullptr
// means failure).  Tests substitute one that fails to reach the out-of-memory
// path; nullptr restores std::realloc.
using InputBufferReallocate = void* (*)(void* block, std::size_t size) noexcept;
void setInputBufferReallocate(InputBufferReallocate reallocate) noexcept;

}  // namespace textio
