// Files and streams on Windows: the write loops, the positioned write and
// the end of file, the results file's open with its sharing rules, its
// flush and close, the full path, and the reads of console input.  Bytes
// go to the system as they are: no translation of line ends anywhere.
#include <algorithm>
#include <climits>

#include "textio/platform/platform.h"
#include "textio/platform/win32/handles.h"

namespace textio::platform {
namespace {

using win32::lastError;
using win32::systemHandle;

// The most that one ReadFile or WriteFile call is given.
constexpr std::size_t callLimit = 1u << 30;

DWORD callSize(std::size_t length) noexcept { return static_cast<DWORD>(std::min(length, callLimit)); }

// Every byte written, at *offset (advanced) when it is set.
ErrorCode writeEveryByte(HANDLE handle, const char* bytes, std::size_t length, std::int64_t* offset) noexcept {
  while (length > 0) {
    OVERLAPPED at{};
    if (offset != nullptr) {
      at.Offset = static_cast<DWORD>(static_cast<std::uint64_t>(*offset));
      at.OffsetHigh = static_cast<DWORD>(static_cast<std::uint64_t>(*offset) >> 32);
    }
    DWORD written = 0;
    if (WriteFile(handle, bytes, callSize(length), &written, offset != nullptr ? &at : nullptr) == 0)
      return lastError();
    if (written == 0) return ERROR_WRITE_FAULT;  // no progress on a non-empty write
    bytes += written;
    length -= written;
    if (offset != nullptr) *offset += written;
  }
  return 0;
}

// Where a refusal to open comes from, by the system's error code.
OpenRefusal refusalOf(DWORD error) noexcept {
  switch (error) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
      return OpenRefusal::missingDirectory;
    case ERROR_ACCESS_DENIED:
    case ERROR_WRITE_PROTECT:
      return OpenRefusal::accessDenied;
    case ERROR_INVALID_NAME:
    case ERROR_BAD_PATHNAME:
    case ERROR_FILENAME_EXCED_RANGE:
    case ERROR_DIRECTORY:
      return OpenRefusal::badName;
    case ERROR_INVALID_DRIVE:
    case ERROR_BAD_UNIT:
    case ERROR_NOT_READY:
    case ERROR_BAD_NETPATH:
    case ERROR_DEV_NOT_EXIST:
      return OpenRefusal::noDevice;
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION:
      return OpenRefusal::heldElsewhere;
    default:
      return OpenRefusal::other;
  }
}

ErrorCode openFile(const char* name, DWORD access, DWORD sharing, DWORD disposition, Handle& handle) noexcept {
  HANDLE opened = CreateFileA(name, access, sharing, nullptr, disposition, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (opened == INVALID_HANDLE_VALUE) return lastError();
  handle = win32::layerHandle(opened);
  return 0;
}

}  // namespace

ErrorCode writeStream(Handle handle, const char* bytes, std::size_t length) noexcept {
  return writeEveryByte(systemHandle(handle), bytes, length, nullptr);
}

ErrorCode writePieces(Handle handle, const Bytes* pieces, int count) noexcept {
  // One WriteFile for the whole when it fits the buffer (a report fits), so
  // that nothing written by another thread can come between the pieces.
  char joined[20 * 1024];
  std::size_t total = 0;
  for (int i = 0; i < count; ++i) total += pieces[i].length;
  if (total <= sizeof joined) {
    std::size_t at = 0;
    for (int i = 0; i < count; ++i) {
      std::copy(pieces[i].data, pieces[i].data + pieces[i].length, joined + at);
      at += pieces[i].length;
    }
    return writeStream(handle, joined, total);
  }
  for (int i = 0; i < count; ++i)
    if (ErrorCode error = writeStream(handle, pieces[i].data, pieces[i].length)) return error;
  return 0;
}

ErrorCode writeAt(Handle handle, const char* bytes, std::size_t length, std::int64_t offset) noexcept {
  return writeEveryByte(systemHandle(handle), bytes, length, &offset);
}

ErrorCode setEndOfFile(Handle handle, std::int64_t size) noexcept {
  LARGE_INTEGER position;
  position.QuadPart = size;
  if (SetFilePointerEx(systemHandle(handle), position, nullptr, FILE_BEGIN) == 0) return lastError();
  return SetEndOfFile(systemHandle(handle)) != 0 ? 0 : lastError();
}

ErrorCode openForWriting(const char* name, Handle& handle) noexcept {
  // Others may read the file while this run writes it, but not write it.
  return openFile(name, GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ, OPEN_ALWAYS, handle);
}

ErrorCode openForReading(const char* name, Handle& handle) noexcept {
  // The fallback leaves others free to go on reading and writing: a file
  // held by another run is opened beside it.
  return openFile(name, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, OPEN_EXISTING, handle);
}

ErrorCode flushToStorage(Handle handle) noexcept {
  return FlushFileBuffers(systemHandle(handle)) != 0 ? 0 : lastError();
}

ErrorCode closeHandle(Handle handle) noexcept { return CloseHandle(systemHandle(handle)) != 0 ? 0 : lastError(); }

bool isRegularFile(Handle handle) noexcept { return GetFileType(systemHandle(handle)) == FILE_TYPE_DISK; }

bool holdForThisRun(Handle) noexcept {
  // The open's sharing rules are the hold: a second open for writing is
  // refused with a sharing violation while this run has the file.
  return true;
}

std::string fullPath(std::string_view name) {
  const std::string given(name);
  std::string path(MAX_PATH, '\0');
  for (;;) {
    const DWORD length = GetFullPathNameA(given.c_str(), static_cast<DWORD>(path.size()), path.data(), nullptr);
    if (length == 0) return {};
    if (length < path.size()) {
      path.resize(length);
      return path;
    }
    path.resize(length);  // the size needed, with its NUL
  }
}

OpenRefusal classifyOpenRefusal(ErrorCode error) noexcept { return refusalOf(static_cast<DWORD>(error)); }

InputKind inputKind(Handle handle) noexcept {
  if (isTerminal(handle)) return InputKind::terminal;
  return isRegularFile(handle) ? InputKind::regularFile : InputKind::other;
}

ErrorCode readSome(Handle handle, char* into, std::size_t room, std::size_t& got) noexcept {
  HANDLE source = systemHandle(handle);
  const bool console = win32::isConsole(source);
  for (;;) {
    DWORD count = 0;
    if (ReadFile(source, into, callSize(room), &count, nullptr) == 0) {
      got = 0;
      const ErrorCode error = lastError();
      return error == ERROR_HANDLE_EOF ? 0 : error;
    }
    if (console && count == 0) {
      // A console read gives nothing when Ctrl-C or Ctrl-Break interrupted
      // it; the control handler, on its own thread, is ending the run.
      Sleep(50);
      continue;
    }
    // Ctrl-Z typed at the console is the end of its input.
    got = console && into[0] == '\x1a' ? 0 : count;
    return 0;
  }
}

bool errorEndsInput(ErrorCode error) noexcept { return error == ERROR_BROKEN_PIPE; }

ErrorCode stepBack(Handle handle, std::size_t bytes) noexcept {
  LARGE_INTEGER distance;
  distance.QuadPart = -static_cast<LONGLONG>(bytes);
  return SetFilePointerEx(systemHandle(handle), distance, nullptr, FILE_CURRENT) != 0 ? 0 : lastError();
}

}  // namespace textio::platform
