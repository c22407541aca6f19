// Test entry points of the console input: attaching the unit to another
// descriptor, choosing how records are requested, and failing buffer growth.
// The program itself never calls these; the unit reads standard input.
#pragma once

#include "textio/internal_only.h"

#include <cstddef>
#include <cstdint>

#include "textio/input/console_records.h"

namespace textio {

// How records are taken from the console input's descriptor.
using ConsoleReadMode = input::ConsoleReadMode;

// Connects the console input unit to the handle (a descriptor on POSIX;
// standard input at the start of the run) and forgets any buffered input.
// The handle stays the caller's: it is never closed here.
void attachConsoleInput(std::intptr_t handle, ConsoleReadMode mode = ConsoleReadMode::automatic) noexcept;

// Back to standard input in automatic mode, with the record buffer released.
void resetConsoleInput() noexcept;

// The allocator that grows the record buffer (realloc semantics; nullptr
// means failure).  Tests substitute one that fails to reach the out-of-memory
// path; nullptr restores std::realloc.
using InputBufferReallocate = input::BufferReallocate;
void setInputBufferReallocate(InputBufferReallocate reallocate) noexcept;

}  // namespace textio
