// What the POSIX files share: a handle as a descriptor, and our descriptors
// kept off the standard streams.
#pragma once

#include "textio/platform/platform.h"

namespace textio::platform::posix {

inline int descriptor(Handle handle) noexcept { return static_cast<int>(handle); }

// Opens the path with the flags (close-on-exec and no controlling terminal
// added) and keeps the descriptor off 0, 1 and 2: when the process was
// started with a standard stream closed, the results file or the console
// device must not become the console output or input by accident.
ErrorCode openAboveStandardStreams(const char* path, int flags, Handle& handle) noexcept;

}  // namespace textio::platform::posix
