// Run-time error reports and the console control events.
//
// A report is assembled in one fixed buffer without touching the heap and
// written to the error stream (fd 2) in a single write, so that it can be
// produced from the console control thread while the program's thread is
// blocked anywhere, and so that it never mixes with other output.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "textio/condition.h"
#include "textio/bounded_text.h"

namespace textio {

// Size of the buffer a report is assembled in; a longer traceback is cut.
inline constexpr std::size_t reportBufferSize = 16384;

// The text of a report, at most reportBufferSize bytes; whatever does not
// fit is dropped.  No allocation, no locale, no stdio: usable from any
// thread at any moment.
class ReportBuffer : public BoundedText<reportBufferSize> {
 public:
  // At least `minDigits` (at most 2 * sizeof value) upper-case hexadecimal
  // digits.
  void appendHex(std::uintptr_t value, int minDigits) noexcept;
  // The text cut to `width` and padded with blanks on the right (%-W.Ws)
  // or on the left (%W.Ws).
  void appendLeft(std::string_view text, std::size_t width) noexcept;
  void appendRight(std::string_view text, std::size_t width) noexcept;
  // A catalogue template: %d and %i take `number`, %s takes `text`.
  void appendTemplate(const char* format, long long number, std::string_view text) noexcept;
};

// The system error line "runerr: <system text>" with its line end.
void appendSystemErrorLine(ReportBuffer& buffer, int osError) noexcept;

// The report line: prefix of the message's severity, the message text with
// the unit and file name filled in, CR LF.  A number without catalogue
// entry is reported as severe with an empty text.
void appendReportLine(ReportBuffer& buffer, int message, long long unit,
                      std::string_view fileName) noexcept;

// The traceback of the calling thread: header line and one line per frame,
// innermost first.
void appendTraceback(ReportBuffer& buffer) noexcept;

// Reports the condition on the error stream: the system error line when an
// error code is attached, the report line, the traceback.  Every message a
// statement can raise is severe, so the units are then closed and the
// process ends with the message number as exit status.  The results file
// is flushed to storage and closed before the report (closeResults); when
// that fails, the failed write of the results file is what is reported.
[[noreturn]] void reportCondition(const Condition& condition);

// What the console can do to a run: interrupt it (Ctrl-C), break it
// (Ctrl-\, quit) or close its window (hang-up, or the console gone under
// a statement).
enum class ConsoleEvent : std::uint8_t { interrupt, breakKey, windowClose };

// Reports the message of the console event with the traceback of the calling
// thread, closes the units, restores the terminal and ends the process with
// the event's status (0, 1, 2).
[[noreturn]] void reportConsoleEvent(ConsoleEvent event);

// Blocks the interrupt, quit, hang-up and termination signals in the
// calling thread and hands them to a thread of their own, which reports
// them and ends the run; one that the parent ignores stays ignored (the
// hang-up under nohup).  Every other signal that would end the process
// restores the terminal's modes first, then ends it as before.  Called
// once, before any other thread exists and before the first statement.
// (SIGPIPE is setUpUnits' business.)
void installConsoleControlHandler();

}  // namespace textio
