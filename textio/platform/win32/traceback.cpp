// The frame walker on Windows: CaptureStackBackTrace for the frames (it
// unwinds by the tables that every x86-64 image carries), and for each
// frame the module holding it with the module's file name.
#include <string_view>

#include "textio/platform/platform.h"
#include "textio/platform/win32/handles.h"

namespace textio::platform {
namespace {

// The file names of the modules seen so far, kept so that the names handed
// out stay valid.  A traceback is written by one thread at a time (the one
// that ends the run), and a process has few modules.
struct ModuleName {
  HMODULE module;
  char path[MAX_PATH];
  std::string_view fileName;
};
constexpr int moduleSlots = 32;
ModuleName moduleNames[moduleSlots];
int modulesKnown = 0;

std::string_view fileNameOf(const char* path) noexcept {
  const char* name = path;
  for (const char* at = path; *at != '\0'; ++at)
    if (*at == '\\' || *at == '/') name = at + 1;
  return name;
}

const ModuleName* nameOf(HMODULE module) noexcept {
  for (int i = 0; i < modulesKnown; ++i)
    if (moduleNames[i].module == module) return &moduleNames[i];
  if (modulesKnown == moduleSlots) return nullptr;
  ModuleName& entry = moduleNames[modulesKnown];
  const DWORD length = GetModuleFileNameA(module, entry.path, MAX_PATH);
  if (length == 0 || length == MAX_PATH) return nullptr;
  entry.module = module;
  entry.fileName = fileNameOf(entry.path);
  ++modulesKnown;
  return &entry;
}

// The size of the module's image in memory, from its headers (a loaded
// module starts with them).
std::uintptr_t imageSize(HMODULE module) noexcept {
  const auto* base = reinterpret_cast<const unsigned char*>(module);
  const auto* dos = reinterpret_cast<const IMAGE_DOS_HEADER*>(base);
  if (dos->e_magic != IMAGE_DOS_SIGNATURE) return 0;
  const auto* nt = reinterpret_cast<const IMAGE_NT_HEADERS*>(base + dos->e_lfanew);
  return nt->Signature == IMAGE_NT_SIGNATURE ? nt->OptionalHeader.SizeOfImage : 0;
}

}  // namespace

void prepareFrameWalker() noexcept {
  // The program's own module name is looked up now, before any report.
  void* warmUp[1];
  CaptureStackBackTrace(0, 1, warmUp, nullptr);
  nameOf(GetModuleHandleA(nullptr));
}

int captureFrames(void** frames, int capacity) noexcept {
  // The walk starts at the caller: this function's own frame is left out.
  constexpr int maxCaptured = 256;
  const int wanted = capacity < maxCaptured ? capacity : maxCaptured;
  if (wanted <= 0) return 0;
  return CaptureStackBackTrace(1, static_cast<DWORD>(wanted), frames, nullptr);
}

bool locateFrame(void* pc, std::string_view& image, std::uintptr_t& offset) noexcept {
  // The offset within the module (its relative address): what a debugger
  // or addr2line finds after adding the image base, wherever the module
  // was loaded.
  HMODULE module = nullptr;
  if (GetModuleHandleExA(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                         static_cast<LPCSTR>(pc), &module) == 0)
    return false;
  const std::uintptr_t within = reinterpret_cast<std::uintptr_t>(pc) - reinterpret_cast<std::uintptr_t>(module);
  if (within >= imageSize(module)) return false;  // not a code address of that module at all
  const ModuleName* name = nameOf(module);
  if (name == nullptr) return false;
  image = name->fileName;
  offset = within;
  return true;
}

}  // namespace textio::platform
