// The picture program's output on Windows: the target's kind and identity
// from its handle, the target opened for writing as the test that it may
// be replaced, a temporary file made with CREATE_NEW beside it, the
// replacement in one step by MoveFileExW with MOVEFILE_REPLACE_EXISTING,
// and a console control handler that deletes the temporary file before
// the default handler ends the process.  Names are taken in the ANSI code
// page, as the program's arguments come.
#include "textio/platform/output_replace.h"

#include <windows.h>

#include <fcntl.h>
#include <io.h>

#include <cstdio>
#include <vector>

namespace textio::platform::output {

namespace {

ErrorCode lastError() { return static_cast<ErrorCode>(GetLastError()); }

// The first conversion call only measures and the second fills the string. The byte count is
// passed explicitly, so no ending NUL is counted. An empty name returns early because
// MultiByteToWideChar fails on a length of zero.
std::wstring wide(const std::string& name) {
  if (name.empty()) return {};
  const int length = MultiByteToWideChar(CP_ACP, 0, name.data(), static_cast<int>(name.size()), nullptr, 0);
  std::wstring out(static_cast<std::size_t>(length), L'\0');
  MultiByteToWideChar(CP_ACP, 0, name.data(), static_cast<int>(name.size()), out.data(), length);
  return out;
}

ErrorCode writeAll(HANDLE handle, std::string_view content) {
  while (!content.empty()) {
    // WriteFile takes a 32-bit count, so longer content goes out in pieces of at most 1 GiB: 3 GiB
    // needs at least three calls.
    const DWORD piece = static_cast<DWORD>(content.size() < (1u << 30) ? content.size() : (1u << 30));
    DWORD written = 0;
    if (WriteFile(handle, content.data(), piece, &written, nullptr) == 0) return lastError();
    // A successful write of nothing would leave the content unchanged and the loop endless, so it
    // becomes an error.
    if (written == 0) return ERROR_WRITE_FAULT;
    content.remove_prefix(written);
  }
  return 0;
}

FileIdentity identityOf(HANDLE handle) {
  BY_HANDLE_FILE_INFORMATION info{};
  if (GetFileInformationByHandle(handle, &info) == 0) return {};
  // The high half is widened before the shift, since shifting a 32-bit DWORD by 32 is undefined.
  // High 2 and low 5 give 0x200000005.
  return {info.dwVolumeSerialNumber,
          (static_cast<std::uint64_t>(info.nFileIndexHigh) << 32) | info.nFileIndexLow, true};
}

// ---- The temporary file, deleted when a console event ends the process ---

// Guarded by the critical section: the console handler runs on a thread
// of its own.
CRITICAL_SECTION temporaryGuard;
// Null when there is no file to delete. The string is made in createTemporaryBeside and freed by
// discardTemporary, or by putInPlace once the move has succeeded.
std::wstring* temporaryName = nullptr;

BOOL WINAPI deleteTemporaryOnEvent(DWORD) {
  EnterCriticalSection(&temporaryGuard);
  if (temporaryName != nullptr) DeleteFileW(temporaryName->c_str());
  temporaryName = nullptr;
  LeaveCriticalSection(&temporaryGuard);
  // The file is deleted once its handle closes, when the process ends; the
  // default handler ends it now.
  return FALSE;
}

// The critical section must exist before the handler is registered, because an event may arrive at
// once. The plain flag has no lock of its own, so first calls must not overlap.
void installRemovalHandler() {
  static bool installed = false;
  if (installed) return;
  installed = true;
  InitializeCriticalSection(&temporaryGuard);
  SetConsoleCtrlHandler(deleteTemporaryOnEvent, TRUE);
}

// Replaces the pointer without freeing the old one, so an earlier temporary file must be finished
// with before the next is named.
void nameTemporary(std::wstring* name) {
  EnterCriticalSection(&temporaryGuard);
  temporaryName = name;
  LeaveCriticalSection(&temporaryGuard);
}

// The folder part of a name, with its last separator, or "" for a bare name.
std::wstring folderOf(const std::wstring& path) {
  const std::size_t separator = path.find_last_of(L"\\/:");
  return separator == std::wstring::npos ? std::wstring() : path.substr(0, separator + 1);
}

// A name in the target's folder made of the process id and the performance
// counter, each of a fixed width: unique to this run, with no counter that
// runs out, and as long for every target (a name made of the target's
// would pass the longest name a folder takes for a long target).
std::wstring temporaryNameFor(const std::wstring& path) {
  LARGE_INTEGER now{};
  QueryPerformanceCounter(&now);
  wchar_t name[64];
  swprintf(name, 64, L"~ulpexplore-plot.%08lx-%016llx.tmp", static_cast<unsigned long>(GetCurrentProcessId()),
           static_cast<unsigned long long>(now.QuadPart));
  return folderOf(path) + name;
}

// Opens the existing file for writing and closes it again, before anything
// is made: a read-only file is refused, not replaced.  The handle is not
// kept, as MoveFileExW cannot replace a file held open.
ErrorCode openableForWriting(const std::string& path) {
  HANDLE handle = CreateFileW(wide(path).c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                              nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return lastError();
  CloseHandle(handle);
  return 0;
}

}  // namespace

ErrorCode inspectTarget(const std::string& name, OutputTarget& target) {
  target = OutputTarget{};
  target.path = name;
  // Asking for no access rights is enough to query the file and avoids needing permission to read
  // or write it. FILE_FLAG_BACKUP_SEMANTICS is what lets a directory be opened.
  HANDLE handle = CreateFileW(wide(name).c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                              nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (handle == INVALID_HANDLE_VALUE) {
    const ErrorCode error = lastError();
    // A missing file is a success that leaves the target with just its path set. A missing folder
    // gives ERROR_PATH_NOT_FOUND, which is returned as an error.
    if (error == ERROR_FILE_NOT_FOUND) return 0;
    return error;
  }
  if (GetFileType(handle) != FILE_TYPE_DISK) {
    target.kind = TargetKind::other;
  } else {
    BY_HANDLE_FILE_INFORMATION info{};
    GetFileInformationByHandle(handle, &info);
    target.kind = (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0 ? TargetKind::directory
                                                                         : TargetKind::regularFile;
    target.identity = identityOf(handle);
  }
  CloseHandle(handle);
  return 0;
}

ErrorCode identifyFile(const std::string& name, FileIdentity& identity) {
  HANDLE handle = CreateFileW(wide(name).c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                              nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return lastError();
  identity = identityOf(handle);
  CloseHandle(handle);
  return 0;
}

ErrorCode identifyStandardInput(FileIdentity& identity) {
  HANDLE input = GetStdHandle(STD_INPUT_HANDLE);
  if (input == nullptr || input == INVALID_HANDLE_VALUE) return ERROR_INVALID_HANDLE;
  // A pipe or console has no file identity to compare, so it yields an empty one and still
  // succeeds.
  identity = GetFileType(input) == FILE_TYPE_DISK ? identityOf(input) : FileIdentity{};
  return 0;
}

ErrorCode checkWritable(const OutputTarget& target) { return openableForWriting(target.path); }

ErrorCode createTemporaryBeside(const OutputTarget& target, TemporaryFile& temporary) {
  if (target.kind == TargetKind::regularFile) {
    if (const ErrorCode error = openableForWriting(target.path); error != 0) return error;
  }
  installRemovalHandler();
  const std::wstring path = wide(target.path);
  auto* name = new std::wstring;
  HANDLE handle = INVALID_HANDLE_VALUE;
  ErrorCode error = 0;
  for (int attempt = 0; attempt < 8 && handle == INVALID_HANDLE_VALUE; ++attempt) {
    *name = temporaryNameFor(path);
    handle = CreateFileW(name->c_str(), GENERIC_WRITE, FILE_SHARE_DELETE, nullptr, CREATE_NEW,
                         FILE_ATTRIBUTE_NORMAL, nullptr);
    error = handle == INVALID_HANDLE_VALUE ? lastError() : 0;
    if (error != ERROR_FILE_EXISTS && error != ERROR_ALREADY_EXISTS) break;
  }
  if (handle == INVALID_HANDLE_VALUE) {
    delete name;
    return error;
  }
  nameTemporary(name);
  temporary.handle = reinterpret_cast<std::intptr_t>(handle);
  return 0;
}

// Taking the pointer out under the lock leaves the handler nothing to use once the string is
// freed. A second call does nothing, as the handle is -1 and the name null. The critical section
// must already be initialized, which createTemporaryBeside sees to.
void discardTemporary(TemporaryFile& temporary) {
  if (temporary.handle != -1) CloseHandle(reinterpret_cast<HANDLE>(temporary.handle));
  temporary.handle = -1;
  EnterCriticalSection(&temporaryGuard);
  std::wstring* name = temporaryName;
  temporaryName = nullptr;
  LeaveCriticalSection(&temporaryGuard);
  if (name != nullptr) DeleteFileW(name->c_str());
  delete name;
}

ErrorCode writeTemporary(TemporaryFile& temporary, std::string_view content) {
  const ErrorCode error = writeAll(reinterpret_cast<HANDLE>(temporary.handle), content);
  // After a failure the file is gone and the handle is -1, so the caller must not go on to
  // putInPlace.
  if (error != 0) discardTemporary(temporary);
  return error;
}

// MoveFileExW with MOVEFILE_REPLACE_EXISTING takes an existing target's
// place in one step, as rename(2) does.
ErrorCode putInPlace(TemporaryFile& temporary, const OutputTarget& target) {
  HANDLE handle = reinterpret_cast<HANDLE>(temporary.handle);
  // The content is flushed before the move, so that the target's name is not given to data still
  // in the cache. The error is read before CloseHandle can change it.
  ErrorCode error = FlushFileBuffers(handle) == 0 ? lastError() : 0;
  CloseHandle(handle);
  temporary.handle = -1;
  if (error == 0) {
    // The lock is held across the move, so the handler cannot delete the file halfway or use a
    // name being freed.
    EnterCriticalSection(&temporaryGuard);
    std::wstring* name = temporaryName;
    if (MoveFileExW(name->c_str(), wide(target.path).c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) != 0) {
      temporaryName = nullptr;
      delete name;
    } else {
      error = lastError();
    }
    LeaveCriticalSection(&temporaryGuard);
  }
  // The handle is already -1 here, so this only deletes the file and frees its name.
  if (error != 0) discardTemporary(temporary);
  return error;
}

// Writes straight into the existing target with no temporary file. OPEN_EXISTING neither creates
// nor truncates, and an error partway leaves the bytes already written.
ErrorCode writeInto(const OutputTarget& target, std::string_view content) {
  HANDLE handle = CreateFileW(wide(target.path).c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                              nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return lastError();
  const ErrorCode error = writeAll(handle, content);
  CloseHandle(handle);
  return error;
}

ErrorCode writeStandardOutput(std::string_view content) {
  return writeAll(GetStdHandle(STD_OUTPUT_HANDLE), content);
}

ErrorCode writeStandardError(std::string_view content) {
  return writeAll(GetStdHandle(STD_ERROR_HANDLE), content);
}

// In text mode the C runtime turns CR LF into LF and takes Ctrl-Z as the end of input, so this
// must come before the first read of stdin.
void readStandardInputAsBytes() { _setmode(_fileno(stdin), _O_BINARY); }

std::string errorText(ErrorCode error) {
  char text[512];
  const DWORD length =
      FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr,
                     static_cast<DWORD>(error), MAKELANGID(LANG_NEUTRAL, SUBLANG_DEFAULT), text, sizeof text, nullptr);
  // FormatMessageA returns 0 when it has no text, which makes the string empty and leads to the
  // "error N" form below. Otherwise the ending is trimmed: "Access is denied.\r\n" becomes "Access
  // is denied".
  std::string s(text, length);
  while (!s.empty() && (s.back() == '\n' || s.back() == '\r' || s.back() == ' ' || s.back() == '.')) s.pop_back();
  if (s.empty()) s = "error " + std::to_string(error);
  return s;
}

}  // namespace textio::platform::output
