// What the Windows files share: a handle value as the system's HANDLE, and
// the error of the last failed call.
#pragma once

#include <windows.h>

#include "textio/platform/platform.h"

namespace textio::platform::win32 {

inline HANDLE systemHandle(Handle handle) noexcept { return reinterpret_cast<HANDLE>(handle); }
inline Handle layerHandle(HANDLE handle) noexcept { return reinterpret_cast<Handle>(handle); }

inline ErrorCode lastError() noexcept { return static_cast<ErrorCode>(GetLastError()); }

// True when the handle is a console (input queue or screen buffer).
inline bool isConsole(HANDLE handle) noexcept {
  DWORD mode = 0;
  return GetConsoleMode(handle, &mode) != 0;
}

}  // namespace textio::platform::win32
