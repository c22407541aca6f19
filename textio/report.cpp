// The message catalogue, the report lines, and the report of an I/O
// condition with its delivery to the error stream.
#include "textio/report.h"

#include <unistd.h>

#include "textio/progress.h"
#include "textio/record_write.h"
#include "textio/report_internal.h"
#include "textio/run_end.h"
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

}  // namespace

const Message* findMessage(int number) noexcept {
  for (const Message& message : catalogue)
    if (message.number == number) return &message;
  return nullptr;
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

void reportCondition(const Condition& condition) {
  if (consoleClosedUnderneath(condition.unit)) reportControlEvent(ControlEvent::windowClose);
  claimRunEnd();
  ReportBuffer buffer;
  if (condition.osError != 0) appendSystemErrorLine(buffer, condition.osError);
  appendReportLine(buffer, condition.message, condition.unit, unitName(condition.unit));
  const Message* entry = findMessage(condition.message);
  if (entry == nullptr || entry->severity >= Severity::error) appendTraceback(buffer);
  deliverReportAndEnd(buffer, condition.message);
}

void deliverReportAndEnd(const ReportBuffer& report, int exitStatus) noexcept {
  // A report starts on a clean line, never after a sweep's status line.
  eraseProgressLine();
  // A failure to write the report is not reported: the run ends anyway.
  std::string_view text = report.view();
  iovec piece{const_cast<char*>(text.data()), text.size()};
  writeWhole(STDERR_FILENO, &piece, 1);
  closeAllUnits();
  restoreConsole();
  _exit(exitStatus);
}

}  // namespace textio
