// The console input's test entry points (textio/testing/console_input.h).
#include "textio/testing/console_input.h"

#include "textio/platform/platform.h"

namespace textio {

// Redirects the shared console record reader; a reset is simply an attach to standard input in
// automatic mode.
void attachConsoleInput(std::intptr_t handle, ConsoleReadMode mode) noexcept {
  input::consoleRecords().attach(handle, mode);
}

void resetConsoleInput() noexcept {
  attachConsoleInput(platform::standardStream(platform::StandardStream::input), ConsoleReadMode::automatic);
}

void setInputBufferReallocate(InputBufferReallocate reallocate) noexcept {
  // Null selects the system allocator, so the stored pointer never becomes null here.
  input::bufferReallocate = reallocate != nullptr ? reallocate : input::systemReallocate;
}

}  // namespace textio
