// The state of an output unit, shared by the unit table, the write path,
// the results-file open and list-directed output.  Internal to the I/O
// layer; callers use units.h, and the statements that compose records reach
// the record buffer alone (unit_records.h).
#pragma once

#include "textio/internal_only.h"

#include <atomic>
#include <cstddef>
#include <cstdint>

#include "textio/condition.h"
#include "textio/units/record_buffer.h"
#include "textio/platform/platform.h"

namespace textio {

inline constexpr std::size_t maxNameLength = 256;

// The state of an output unit.  The handle is atomic because the console
// control thread may close the results file while the program's thread is
// writing; `writing` lets the closing thread wait for a record in flight.
// Records are written by the program's thread alone, so a flag serves where
// a count of writers would be needed otherwise.
struct OutputUnit {
  OutputUnit(std::int32_t unitNumber, platform::Handle connected) noexcept : number(unitNumber), handle(connected) {}
  std::int32_t number;
  std::atomic<platform::Handle> handle;
  std::atomic<bool> writing{false};
  RecordBuffer buffer;
  bool truncatePending = false;
  bool readOnly = false;
  // A results file that is a regular file is written at positions that the
  // unit keeps itself: with the console control thread running, a write at
  // the descriptor's own file position costs the kernel a lock of that
  // position on every record, which a positioned write does without.
  bool positioned = false;
  // Where the next record goes, when positioned: the end of the last record
  // written whole.
  std::int64_t offset = 0;
  // The results file's name for reports: the bytes are filled in before the
  // length is published, so a report from the other thread sees a whole name.
  char name[maxNameLength + 1] = {};
  std::atomic<std::size_t> nameLength{0};
};

// The two output units, defined with the unit table (units/table.cpp).
extern OutputUnit consoleOutput;
extern OutputUnit resultsFile;

// The unit's state for output unit -1 or 1; null for any other number.  In
// line: every record looks its unit up.
inline OutputUnit* outputUnit(std::int32_t unit) noexcept {
  if (unit == consoleOutputUnit) return &consoleOutput;
  if (unit == resultsUnit) return &resultsFile;
  return nullptr;
}

// The unit's record buffer, given its first allocation on first use; null
// when the memory cannot be had.  In line: every list-directed item asks.
inline RecordBuffer* ownRecord(OutputUnit& unit) noexcept {
  RecordBuffer& record = unit.buffer;
  if (record.data == nullptr && !allocateRecord(record)) return nullptr;
  return &record;
}

// For a control event delivered on the program's own thread, which it
// interrupted: a record that the thread was writing on the results file will
// never be finished, so the file is cut back to the end of the last record
// written whole, and closeAllUnits does not wait for it.  Uses only what is
// safe in a signal handler.
void abandonRecordInFlight() noexcept;

// Writes the record of the unit's own buffer as finishRecord does (its
// CR LF, unless it is left open, in the buffer's spare bytes; one system
// call) and begins the next record.
Condition finishOwnRecord(OutputUnit& unit) noexcept;

}  // namespace textio
