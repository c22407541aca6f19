// The report lines (the system's error text and the message line), the
// report of an I/O condition, and a report's delivery to the error stream
// at the end of the run.
#include "textio/report.h"

#include "textio/report/delivery.h"
#include "textio/run_end.h"
#include "textio/platform/platform.h"
#include "textio/status_line.h"
#include "textio/units.h"

namespace textio {

namespace {

constexpr const char* prefixes[] = {
    "runerr: ",
    "runerr: info (%i): ",
    "runerr: warning (%i): ",
    "runerr: error (%i): ",
    "runerr: severe (%i): ",
};

}  // namespace


void appendSystemErrorLine(ReportBuffer& buffer, int osError) noexcept {
  buffer.append("runerr: ");
  const char* text = platform::errorText(osError);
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
  const CatalogueEntry* entry = findCatalogueEntry(message);
  Severity severity = entry != nullptr ? entry->severity : Severity::severe;
  buffer.appendTemplate(prefixes[static_cast<int>(severity)], message, {});
  if (entry != nullptr) buffer.appendTemplate(entry->text, unit, fileName);
  buffer.append("\r\n");
}

namespace {

bool isResultsWriteFailure(const Condition& condition) noexcept {
  return condition.message == message::writeError && condition.unit == resultsUnit;
}

// What the report says: the condition; or, when the results file then
// fails to reach storage, that failure, which loses the file and so is
// what the user must hear of.  A failed write of the results file is
// already that, and its own error the first cause.
Condition conditionToReport(const Condition& condition) noexcept {
  const Condition stored = closeResults();
  return stored && !isResultsWriteFailure(condition) ? stored : condition;
}

}  // namespace

// Never in line: a report ends the run, and every statement has a path here.
[[gnu::cold, gnu::noinline]] void reportCondition(const Condition& raised) {
  if (report::consoleClosedUnderneath(raised.unit)) reportConsoleEvent(ConsoleEvent::windowClose);
  const Condition condition = conditionToReport(raised);
  claimRunEnd();
  ReportBuffer buffer;
  if (condition.osError != 0) appendSystemErrorLine(buffer, condition.osError);
  appendReportLine(buffer, condition.message, condition.unit, unitName(condition.unit));
  const CatalogueEntry* entry = findCatalogueEntry(condition.message);
  if (entry == nullptr || entry->severity >= Severity::error) appendTraceback(buffer);
  report::deliverReportAndEnd(buffer, condition.message);
}

void report::deliverReportAndEnd(const ReportBuffer& report, int exitStatus) noexcept {
  // A report starts on a clean line, never after a sweep's status line.
  eraseStatusLine();
  // A failure to write the report is not reported: the run ends anyway.
  const std::string_view text = report.view();
  const platform::Bytes piece{text.data(), text.size()};
  platform::writePieces(platform::standardStream(platform::StandardStream::error), &piece, 1);
  closeAllUnits();
  restoreConsole();
  platform::exitProcess(exitStatus);
}

}  // namespace textio
