// The process on Windows: set-up, the end, parking, sleeping, the clock, the
// standard streams and the system's error texts.
#include <atomic>
#include <cstring>

#include "textio/platform/platform.h"
#include "textio/platform/win32/handles.h"

namespace textio::platform {
namespace {

// The texts handed out by errorText: a few slots used in turn, so that a
// text stays valid while a report is put together even if another thread
// asks for one meanwhile.
constexpr int textSlots = 4;
constexpr DWORD textBytes = 512;
char errorTexts[textSlots][textBytes];
std::atomic<unsigned> nextTextSlot{0};

// The system's texts end with their own line end (and some with blanks);
// the report adds its own.
void dropTrailingLineEnd(char* text) noexcept {
  std::size_t length = std::strlen(text);
  while (length > 0 && (text[length - 1] == '\r' || text[length - 1] == '\n' || text[length - 1] == ' '))
    text[--length] = '\0';
}

}  // namespace

ErrorCode notConnectedError() noexcept { return ERROR_INVALID_HANDLE; }

const char* errorText(ErrorCode error) noexcept {
  char* text = errorTexts[nextTextSlot.fetch_add(1) % textSlots];
  const DWORD length = FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr,
                                      static_cast<DWORD>(error), 0, text, textBytes, nullptr);
  if (length == 0) return nullptr;
  dropTrailingLineEnd(text);
  return text;
}

void prepareProcess() noexcept {
  // A drive without its medium must refuse the open with an error code
  // instead of asking the user in a message box.
  SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOOPENFILEERRORBOX);
}

void exitProcess(int status) noexcept { ExitProcess(static_cast<UINT>(status)); }

void parkThread() noexcept {
  for (;;) Sleep(INFINITE);
}

void sleepMilliseconds(long ms) noexcept { Sleep(static_cast<DWORD>(ms)); }

std::int64_t monotonicNanoseconds() noexcept {
  LARGE_INTEGER count, frequency;
  QueryPerformanceCounter(&count);
  QueryPerformanceFrequency(&frequency);
  const std::int64_t seconds = count.QuadPart / frequency.QuadPart;
  const std::int64_t rest = count.QuadPart % frequency.QuadPart;
  return seconds * 1'000'000'000 + rest * 1'000'000'000 / frequency.QuadPart;
}

Handle standardStream(StandardStream stream) noexcept {
  DWORD which = STD_ERROR_HANDLE;
  if (stream == StandardStream::input) which = STD_INPUT_HANDLE;
  if (stream == StandardStream::output) which = STD_OUTPUT_HANDLE;
  HANDLE handle = GetStdHandle(which);
  // A process started without the stream has a null handle.
  return handle == nullptr ? noHandle : win32::layerHandle(handle);
}

bool isTerminal(Handle handle) noexcept { return win32::isConsole(win32::systemHandle(handle)); }

int terminalColumns(Handle handle) noexcept {
  CONSOLE_SCREEN_BUFFER_INFO info;
  if (GetConsoleScreenBufferInfo(win32::systemHandle(handle), &info) == 0) return 0;
  return info.srWindow.Right - info.srWindow.Left + 1;
}

}  // namespace textio::platform
