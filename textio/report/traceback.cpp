// The traceback of a report: the calling thread's frames walked and laid
// out one line each, with the image name and the offset within it.
#include "textio/platform/platform.h"
#include "textio/report.h"

namespace textio {

namespace {

// Frames the walk may hold; a walk that fills them all has not reached the
// process's first frame.
constexpr int maxFrames = 128;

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
  // The frame walker's first call may allocate; installing the console
  // control handler made that call early.
  void* frames[maxFrames];
  int count = platform::captureFrames(frames, maxFrames);
  appendTracebackHeader(buffer);
  bool complete = count > 0 && count < maxFrames;
  for (int i = 0; i < count; ++i) {
    std::string_view image;
    std::uintptr_t offset = 0;
    if (!platform::locateFrame(frames[i], image, offset)) {
      complete = false;
      break;
    }
    appendFrameLine(buffer, image, offset);
  }
  if (!complete) buffer.append("\nStack trace terminated abnormally.\n");
}


}  // namespace textio
