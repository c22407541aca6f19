// The record path: every record's one way from its unit's buffer to the
// operating system, with the end-of-run announcement, the replacement of
// the results file's old content and the record reset.
#include <cstring>

#include "textio/output_unit.h"
#include "textio/run_end.h"
#include "textio/unit_records.h"
#include "textio/platform/platform.h"
#include "textio/units.h"

namespace textio {
namespace {

// Puts CR LF into the buffer's spare bytes unless the record is left open;
// the length to write.
std::size_t terminate(RecordBuffer& record) noexcept {
  ULPX_ASSERT(record.highWater <= record.capacity, "the record leaves the spare bytes free for CR LF");
  static_assert(spareForTerminator == 2, "CR LF goes into the spare bytes");
  if (record.noTerminator) return record.highWater;
  std::memcpy(record.data + record.highWater, "\r\n", 2);
  return record.highWater + 2;
}

// The write is announced before the end-of-run claim is looked at;
// closeAllUnits claims the end before it looks at the announcement, so one
// of the two sees the other (both are sequentially consistent).  When
// another thread ends the run, the announcement is withdrawn and this
// thread waits for the end.
void announceWrite(OutputUnit& unit) noexcept {
  unit.writing.store(true);
  if (!anotherThreadEndsTheRun()) return;
  unit.writing.store(false, std::memory_order_release);
  parkForGood();
}

// Withdrawing the announcement needs only to come after the write: a
// release store.
void withdrawAnnouncement(OutputUnit& unit) noexcept { unit.writing.store(false, std::memory_order_release); }

// The bytes handed to the system: at the unit's own position for a results
// file written at positions, which then moves past them; at the handle's
// position otherwise.  Returns 0 or the system's error.
platform::ErrorCode transmit(OutputUnit& unit, platform::Handle handle, const char* bytes,
                             std::size_t length) noexcept {
  if (!unit.positioned) return platform::writeStream(handle, bytes, length);
  if (platform::ErrorCode error = platform::writeAt(handle, bytes, length, unit.offset)) return error;
  unit.offset += static_cast<std::int64_t>(length);
  return 0;
}

// The results file is replaced by this run: once its first record is in
// place, everything after it goes.  Only set for a regular file.
platform::ErrorCode dropOldContent(OutputUnit& unit, platform::Handle handle) noexcept {
  if (!unit.truncatePending) return 0;
  unit.truncatePending = false;
  return platform::setEndOfFile(handle, unit.offset);
}

// A write that failed part way (a full disk, the file-size limit) may have
// left the start of the record in the file: a results file written at
// positions is cut back to the end of the last record written whole, which
// is its start when no record of this run was (no old content stays).
[[gnu::cold, gnu::noinline]] void cutBackToLastRecord(OutputUnit& unit, platform::Handle handle) noexcept {
  if (unit.positioned) platform::setEndOfFile(handle, unit.offset);
}

// Writes the terminated record on the connected unit.
Condition deliver(OutputUnit& unit, std::size_t length) noexcept {
  const platform::Handle handle = unit.handle.load();
  if (handle == platform::noHandle) return {message::writeError, unit.number, platform::notConnectedError()};
  if (unit.readOnly) return {message::writeToReadOnlyFile, unit.number, 0};
  platform::ErrorCode error = transmit(unit, handle, unit.buffer.data, length);
  if (error != 0) {
    cutBackToLastRecord(unit, handle);
    return {message::writeError, unit.number, error};
  }
  if (platform::ErrorCode cut = dropOldContent(unit, handle)) return {message::writeError, unit.number, cut};
  return {};
}

}  // namespace

Condition finishOwnRecord(OutputUnit& unit) noexcept {
  RecordBuffer& record = unit.buffer;
  const std::size_t length = terminate(record);
  announceWrite(unit);
  const Condition outcome = deliver(unit, length);
  withdrawAnnouncement(unit);
  // The terminator's bytes count as written, so that the next record's
  // start blanks them with the record in one go.
  record.highWater = length;
  beginRecord(record);
  return outcome;
}

Condition finishRecord(std::int32_t unit, RecordBuffer& record) noexcept {
  OutputUnit* target = outputUnit(unit);
  ULPX_ASSERT(target != nullptr && &target->buffer == &record, "a record is built in its unit's own buffer");
  return finishOwnRecord(*target);
}

}  // namespace textio
