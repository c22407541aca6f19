// What the report files share among themselves and no caller outside them
// uses: the delivery of a finished report and the closed-console wait.
#pragma once

#include "textio/internal_only.h"

#include <cstdint>

#include "textio/report.h"

namespace textio::report {

// Writes the report to the error stream in one piece, closes the units,
// restores the terminal and ends the process with the status.  The caller
// has claimed the end of the run.
[[noreturn]] void deliverReportAndEnd(const ReportBuffer& report, int exitStatus) noexcept;

// True when a condition on a console unit comes from the console being
// closed (the hang-up shows within a short wait, or the control thread is
// already ending the run): the report must then say window-CLOSE.
bool consoleClosedUnderneath(std::int32_t unit) noexcept;

}  // namespace textio::report
