// The unit table (the two output units and the names reports show), the
// layer's set-up, and the end of the run: closing the units, STOP and the
// normal end.
#include "textio/units.h"

#include "textio/output_unit.h"
#include "textio/run_end.h"
#include "textio/unit_records.h"
#include "textio/units/terminal.h"
#include "textio/platform/platform.h"

namespace textio {

OutputUnit consoleOutput{consoleOutputUnit, platform::standardStream(platform::StandardStream::output)};
OutputUnit resultsFile{resultsUnit, platform::noHandle};

Condition setUpUnits() noexcept {
  // A console output that is a pipe whose reader has gone must give message
  // 38 (EPIPE) rather than kill the run without a word.
  platform::prepareProcess();
  return units::connectConsole();
}

std::string_view unitName(std::int32_t unit) noexcept {
  if (unit == consoleOutputUnit) return "CONOUT$";
  if (unit == consoleInputUnit) return "CONIN$";
  if (unit == resultsUnit) return {resultsFile.name, resultsFile.nameLength.load()};
  return {};
}

RecordBuffer* recordBuffer(std::int32_t unit) noexcept {
  OutputUnit* target = outputUnit(unit);
  return target != nullptr ? ownRecord(*target) : nullptr;
}

void abandonRecordInFlight() noexcept {
  if (!resultsFile.writing.load()) return;
  const platform::Handle handle = resultsFile.handle.load();
  if (handle != platform::noHandle && resultsFile.positioned) platform::setEndOfFile(handle, resultsFile.offset);
  resultsFile.writing.store(false);
}

void closeAllUnits() noexcept {
  // The first thread to close the units is the one that ends the process;
  // a second thread arriving here (the program's thread meeting an error
  // while the console control thread ends the run, or the reverse) waits
  // for that end instead of racing it with an exit status of its own.
  claimRunEnd();
  const platform::Handle handle = resultsFile.handle.exchange(platform::noHandle);
  if (handle == platform::noHandle) return;
  // A record in flight on the program's thread is let finish, so the file
  // holds every record that was begun.  The wait is bounded: a write that
  // blocks (a FIFO nobody reads) keeps its own reference to the file.
  for (int waited = 0; resultsFile.writing.load() && waited < 1000; ++waited) platform::sleepMilliseconds(1);
  platform::closeHandle(handle);
}

Condition closeResults() noexcept {
  // The flush may take long (a slow or remote disk); a console control
  // event meanwhile ends the run at once, as it would anywhere else, so the
  // end of the run is not claimed here.  Whichever thread takes the handle
  // closes it; a report of this one's failure claims the end first.
  if (anotherThreadEndsTheRun()) parkForGood();
  platform::Handle handle = resultsFile.handle.load();
  if (handle == platform::noHandle) return {};
  // Only a regular file that this run writes holds bytes to flush (a
  // device or a pipe has none, and may refuse the call).
  const platform::ErrorCode flushed = resultsFile.positioned ? platform::flushToStorage(handle) : 0;
  handle = resultsFile.handle.exchange(platform::noHandle);
  if (handle == platform::noHandle) return {};  // another thread is ending the run
  const platform::ErrorCode closed = platform::closeHandle(handle);
  if (platform::ErrorCode error = flushed != 0 ? flushed : closed) return {message::writeError, resultsUnit, error};
  return {};
}

[[noreturn]] void stopRun(std::string_view stopText) {
  claimRunEnd();
  if (!stopText.empty()) {
    const platform::Bytes pieces[2] = {{stopText.data(), stopText.size()}, {"\n", 1}};
    platform::writePieces(platform::standardStream(platform::StandardStream::error), pieces, 2);
  }
  restoreConsole();
  closeAllUnits();
  platform::exitProcess(0);
}

[[noreturn]] void endRun() {
  claimRunEnd();
  restoreConsole();
  closeAllUnits();
  platform::exitProcess(0);
}

}  // namespace textio
