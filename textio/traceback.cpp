// The traceback of a report: the calling thread's frames walked and laid
// out one line each, with the image name and the offset within it.
#include <dlfcn.h>
#include <execinfo.h>
#include <link.h>
#include <string.h>

#include "textio/report.h"
#include "textio/report_internal.h"

namespace textio {

namespace {

// Frames the walk may hold; a walk that fills them all has not reached the
// process's first frame.
constexpr int maxFrames = 128;

std::string_view baseName(const char* path) noexcept {
  if (path == nullptr) return {};
  const char* slash = strrchr(path, '/');
  return slash != nullptr ? std::string_view(slash + 1) : std::string_view(path);
}

// One frame: the file name of the image holding `pc` and the offset of `pc`
// within that image, which is what `addr2line -e <image>` expects (the
// load bias subtracted, so it works for position-independent images too).
// False when no loaded image holds the address.
bool locateFrame(void* pc, std::string_view& image, std::uintptr_t& offset) noexcept {
  Dl_info info{};
  link_map* map = nullptr;
  if (dladdr1(pc, &info, reinterpret_cast<void**>(&map), RTLD_DL_LINKMAP) == 0 || map == nullptr)
    return false;
  image = baseName(info.dli_fname);
  offset = reinterpret_cast<std::uintptr_t>(pc) - map->l_addr;
  return true;
}

void appendFrameLine(ReportBuffer& buffer, std::string_view image, std::uintptr_t offset) noexcept {
  // "%-17.17s  %8.8X  %-17.17s  %10.10s  %s\n"; no routine, line or source
  // information is carried by the program's images.
  buffer.appendLeft(image, 17);
  buffer.append("  ");
  buffer.appendHex(offset, 8);
  buffer.append("  ");
  buffer.appendLeft("Unknown", 17);
  buffer.append("  ");
  buffer.appendRight("Unknown", 10);
  buffer.append("  ");
  buffer.append("Unknown\n");
}

void appendTracebackHeader(ReportBuffer& buffer) noexcept {
  // "%-19.19s%-10.10s%-19.19s%-12.12s%-19.19s\n"
  buffer.appendLeft("Image", 19);
  buffer.appendLeft("PC", 10);
  buffer.appendLeft("Routine", 19);
  buffer.appendLeft("Line", 12);
  buffer.appendLeft("Source", 19);
  buffer.append("\n");
}

}  // namespace

void appendTraceback(ReportBuffer& buffer) noexcept {
  // glibc's backtrace() is the frame walker of this platform (there is no
  // POSIX one).  Its first call loads the unwinder, which allocates;
  // loadFrameWalker makes that call early.
  void* frames[maxFrames];
  int count = backtrace(frames, maxFrames);
  appendTracebackHeader(buffer);
  bool complete = count > 0 && count < maxFrames;
  for (int i = 0; i < count; ++i) {
    std::string_view image;
    std::uintptr_t offset = 0;
    if (!locateFrame(frames[i], image, offset)) {
      complete = false;
      break;
    }
    appendFrameLine(buffer, image, offset);
  }
  if (!complete) buffer.append("\nStack trace terminated abnormally.\n");
}


void loadFrameWalker() noexcept {
  void* warmUp[1];
  backtrace(warmUp, 1);
}

}  // namespace textio
