// The frame walker on Linux with glibc: backtrace(3) for the frames and
// dladdr1(3) for the image holding each.
#include <cstring>

#include <dlfcn.h>
#include <execinfo.h>
#include <link.h>

#include "textio/platform/platform.h"

namespace textio::platform {
namespace {

std::string_view baseName(const char* path) noexcept {
  if (path == nullptr) return {};
  const char* slash = std::strrchr(path, '/');
  return slash != nullptr ? std::string_view(slash + 1) : std::string_view(path);
}

}  // namespace

void prepareFrameWalker() noexcept {
  // glibc's backtrace() is the frame walker of this platform (there is no
  // POSIX one).  Its first call loads the unwinder, which allocates.
  void* warmUp[1];
  backtrace(warmUp, 1);
}

[[gnu::noinline]] int captureFrames(void** frames, int capacity) noexcept {
  // The walk starts at the caller: the frames before the caller's return
  // address are this function's own (and, under a sanitizer, those of the
  // sanitizer's wrapper of backtrace).
  constexpr int maxCaptured = 256;
  constexpr int ownFramesAtMost = 4;
  void* walked[maxCaptured + ownFramesAtMost];
  const int wanted = capacity < maxCaptured ? capacity : maxCaptured;
  const int count = backtrace(walked, wanted + ownFramesAtMost);
  void* const caller = __builtin_return_address(0);
  int first = 1;
  for (int i = 0; i < count && i < ownFramesAtMost; ++i) {
    if (walked[i] == caller) {
      first = i;
      break;
    }
  }
  const int kept = count - first < wanted ? count - first : wanted;
  for (int i = 0; i < kept; ++i) frames[i] = walked[first + i];
  return kept > 0 ? kept : 0;
}

bool locateFrame(void* pc, std::string_view& image, std::uintptr_t& offset) noexcept {
  // The offset within the image, which is what `addr2line -e <image>`
  // expects: the load bias subtracted, so it works for position-independent
  // images too.
  Dl_info info{};
  link_map* map = nullptr;
  if (dladdr1(pc, &info, reinterpret_cast<void**>(&map), RTLD_DL_LINKMAP) == 0 || map == nullptr)
    return false;
  image = baseName(info.dli_fname);
  offset = reinterpret_cast<std::uintptr_t>(pc) - map->l_addr;
  return true;
}

}  // namespace textio::platform
