#include "textio/report.h"

#include <dlfcn.h>
#include <execinfo.h>
#include <link.h>
#include <pthread.h>
#include <signal.h>
#include <string.h>
#include <termios.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>

#include "textio/units.h"

namespace textio {

namespace {

constexpr Message catalogue[] = {
    {9, Severity::severe, "permission to access file denied, unit %d, file %s"},
    {24, Severity::severe, "end-of-file during read, unit %d, file %s"},
    {29, Severity::severe, "file not found, unit %d, file %s"},
    {30, Severity::severe, "open failure, unit %d, file %s"},
    {38, Severity::severe, "error during write, unit %d, file %s"},
    {39, Severity::severe, "error during read, unit %d, file %s"},
    {41, Severity::severe, "insufficient virtual memory"},
    {42, Severity::severe, "no such device, unit %d, file %s"},
    {43, Severity::severe, "file name specification error, unit %d, file %s"},
    {47, Severity::severe, "write to READONLY file, unit %d, file %s"},
    {59, Severity::severe, "list-directed I/O syntax error, unit %d, file %s"},
    {64, Severity::severe, "input conversion error, unit %d, file %s"},
    {66, Severity::severe, "output statement overflows record, unit %d, file %s"},
    {68, Severity::severe, "variable format expression value error, unit %d, file %s"},
    {98, Severity::severe,
     "cannot allocate memory for the file buffer - out of memory, unit %d, file %s"},
    {105, Severity::severe,
     "there is no data-edit-descriptor to match a data-item in the I/O list, unit %d, file %s"},
    {200, Severity::error, "program aborting due to %s event"},
};

constexpr const char* prefixes[] = {
    "runerr: ",
    "runerr: info (%i): ",
    "runerr: warning (%i): ",
    "runerr: error (%i): ",
    "runerr: severe (%i): ",
};

constexpr int controlEventMessage = 200;

// Frames the walk may hold; a walk that fills them all has not reached the
// process's first frame.
constexpr int maxFrames = 128;

// Only one way of ending the process may run: a report from the program's
// thread and a control event arriving together must not write two reports
// or close the units twice.
std::atomic<bool> endingStarted{false};

[[noreturn]] void waitForOtherEnding() {
  for (;;) pause();
}

void claimEnding() {
  if (endingStarted.exchange(true)) waitForOtherEnding();
}

enum class ConsoleState { notTerminal, terminal, hungUp };

// The state of the terminal behind a console descriptor.  A hung-up
// terminal refuses every request with EIO; a descriptor that is no terminal
// refuses with ENOTTY.
ConsoleState consoleState(int fd) noexcept {
  termios modes;
  if (tcgetattr(fd, &modes) == 0) return ConsoleState::terminal;
  return errno == EIO ? ConsoleState::hungUp : ConsoleState::notTerminal;
}

bool hangUpPending() noexcept {
  sigset_t pending;
  return sigpending(&pending) == 0 && sigismember(&pending, SIGHUP) == 1;
}

// When the user closes the terminal, the program's thread may see its read
// or write fail (end of input, EIO) a moment before the hang-up signal
// reaches the control thread.  The closing is the cause and is what the
// report must say.  A console condition on a terminal therefore waits a
// short while for the hang-up to show; true when it did (the caller
// reports window-CLOSE itself unless the control thread is already ending
// the run).
bool consoleClosedUnderneath(std::int32_t unit) noexcept {
  if (unit != consoleInputUnit && unit != consoleOutputUnit) return false;
  const int fds[] = {STDIN_FILENO, STDOUT_FILENO};
  bool anyTerminal = false;
  for (int attempt = 0; attempt < 40; ++attempt) {
    if (hangUpPending() || endingStarted.load()) return true;
    for (int fd : fds) {
      ConsoleState state = consoleState(fd);
      if (state == ConsoleState::hungUp) return true;
      anyTerminal |= state == ConsoleState::terminal;
    }
    if (!anyTerminal) return false;
    usleep(5000);
  }
  return false;
}

void writeToErrorStream(std::string_view text) noexcept {
  // A failure to write the report is not reported: the run ends anyway.
  while (!text.empty()) {
    ssize_t written = ::write(STDERR_FILENO, text.data(), text.size());
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) return;
    text.remove_prefix(static_cast<std::size_t>(written));
  }
}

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

const char* eventWord(ControlEvent event) noexcept {
  switch (event) {
    case ControlEvent::interrupt:
      return "control-C";
    case ControlEvent::breakKey:
      return "control-BREAK";
    case ControlEvent::windowClose:
      return "window-CLOSE";
  }
  return "";
}

int eventStatus(ControlEvent event) noexcept {
  switch (event) {
    case ControlEvent::interrupt:
      return 0;
    case ControlEvent::breakKey:
      return 1;
    case ControlEvent::windowClose:
      return 2;
  }
  return 0;
}

sigset_t controlSignals() noexcept {
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, SIGINT);
  sigaddset(&set, SIGQUIT);
  sigaddset(&set, SIGHUP);
  sigaddset(&set, SIGTERM);
  return set;
}

// SIGTERM asks the process to go away, not to report: put the terminal
// back and let the default disposition end the process, so the parent sees
// death by SIGTERM.
[[noreturn]] void endByTermination() {
  claimEnding();
  restoreConsole();
  signal(SIGTERM, SIG_DFL);
  sigset_t term;
  sigemptyset(&term);
  sigaddset(&term, SIGTERM);
  pthread_sigmask(SIG_UNBLOCK, &term, nullptr);
  raise(SIGTERM);
  _exit(128 + SIGTERM);  // not reached: the default action ends the process
}

void* controlThread(void*) {
  const sigset_t set = controlSignals();
  for (;;) {
    int signalNumber = 0;
    if (sigwait(&set, &signalNumber) != 0) continue;
    switch (signalNumber) {
      case SIGINT:
        reportControlEvent(ControlEvent::interrupt);
      case SIGQUIT:
        reportControlEvent(ControlEvent::breakKey);
      case SIGHUP:
        reportControlEvent(ControlEvent::windowClose);
      case SIGTERM:
        endByTermination();
      default:
        break;
    }
  }
}

}  // namespace

const Message* findMessage(int number) noexcept {
  for (const Message& message : catalogue)
    if (message.number == number) return &message;
  return nullptr;
}

void ReportBuffer::append(std::string_view text) noexcept {
  std::size_t room = reportBufferSize - length_;
  std::size_t count = text.size() < room ? text.size() : room;
  memcpy(data_ + length_, text.data(), count);
  length_ += count;
}

void ReportBuffer::appendDecimal(long long value) noexcept {
  char digits[24];
  std::size_t start = sizeof digits;
  // Work on the negative magnitude so that the most negative value works.
  long long rest = value < 0 ? value : -value;
  do {
    digits[--start] = static_cast<char>('0' - rest % 10);
    rest /= 10;
  } while (rest != 0);
  if (value < 0) digits[--start] = '-';
  append({digits + start, sizeof digits - start});
}

void ReportBuffer::appendHex(std::uintptr_t value, int minDigits) noexcept {
  char digits[2 * sizeof value];
  std::size_t start = sizeof digits;
  int produced = 0;
  do {
    digits[--start] = "0123456789ABCDEF"[value & 0xF];
    value >>= 4;
    ++produced;
  } while (value != 0 || produced < minDigits);
  append({digits + start, sizeof digits - start});
}

void ReportBuffer::appendLeft(std::string_view text, std::size_t width) noexcept {
  std::string_view cut = text.substr(0, width);
  append(cut);
  for (std::size_t i = cut.size(); i < width; ++i) append(" ");
}

void ReportBuffer::appendRight(std::string_view text, std::size_t width) noexcept {
  std::string_view cut = text.substr(0, width);
  for (std::size_t i = cut.size(); i < width; ++i) append(" ");
  append(cut);
}

void ReportBuffer::appendTemplate(const char* format, long long number,
                                  std::string_view text) noexcept {
  const char* run = format;
  for (const char* p = format; *p != '\0'; ++p) {
    if (*p != '%') continue;
    append({run, static_cast<std::size_t>(p - run)});
    char conversion = p[1];
    if (conversion == 'd' || conversion == 'i') {
      appendDecimal(number);
    } else if (conversion == 's') {
      append(text);
    } else if (conversion == '%') {
      append("%");
    } else {
      append({p, conversion == '\0' ? 1u : 2u});
    }
    if (conversion == '\0') return;
    ++p;
    run = p + 1;
  }
  append(run);
}

void appendSystemErrorLine(ReportBuffer& buffer, int osError) noexcept {
  // strerrordesc_np (glibc) gives the untranslated text from a constant
  // table: no locale, no allocation, safe on any thread.
  buffer.append("runerr: ");
  const char* text = strerrordesc_np(osError);
  if (text != nullptr) {
    buffer.append(text);
  } else {
    buffer.append("Unknown error ");
    buffer.appendDecimal(osError);
  }
  // The report line that follows ends with CR LF; the system's text gets
  // the same line end.
  buffer.append("\r\n");
}

void appendReportLine(ReportBuffer& buffer, int message, long long unit,
                      std::string_view fileName) noexcept {
  const Message* entry = findMessage(message);
  Severity severity = entry != nullptr ? entry->severity : Severity::severe;
  buffer.appendTemplate(prefixes[static_cast<int>(severity)], message, {});
  if (entry != nullptr) buffer.appendTemplate(entry->text, unit, fileName);
  buffer.append("\r\n");
}

void appendTraceback(ReportBuffer& buffer) noexcept {
  // glibc's backtrace() is the frame walker of this platform (there is no
  // POSIX one).  Its first call loads the unwinder, which allocates;
  // installConsoleControlHandler makes that call early.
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

void reportCondition(const Condition& condition) {
  if (consoleClosedUnderneath(condition.unit)) reportControlEvent(ControlEvent::windowClose);
  claimEnding();
  ReportBuffer buffer;
  if (condition.osError != 0) appendSystemErrorLine(buffer, condition.osError);
  appendReportLine(buffer, condition.message, condition.unit, unitName(condition.unit));
  const Message* entry = findMessage(condition.message);
  if (entry == nullptr || entry->severity >= Severity::error) appendTraceback(buffer);
  writeToErrorStream(buffer.view());
  closeAllUnits();
  restoreConsole();
  _exit(condition.message);
}

void reportControlEvent(ControlEvent event) {
  claimEnding();
  ReportBuffer buffer;
  buffer.appendTemplate(prefixes[static_cast<int>(Severity::error)], controlEventMessage, {});
  buffer.appendTemplate(findMessage(controlEventMessage)->text, 0, eventWord(event));
  buffer.append("\r\n");
  appendTraceback(buffer);
  writeToErrorStream(buffer.view());
  closeAllUnits();
  restoreConsole();
  _exit(eventStatus(event));
}

void installConsoleControlHandler() {
  signal(SIGPIPE, SIG_IGN);
  // Load the unwinder now, while allocating is still harmless.
  void* warmUp[1];
  backtrace(warmUp, 1);
  const sigset_t set = controlSignals();
  pthread_sigmask(SIG_BLOCK, &set, nullptr);
  pthread_t thread;
  if (pthread_create(&thread, nullptr, controlThread, nullptr) == 0) pthread_detach(thread);
}

}  // namespace textio
