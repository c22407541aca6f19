// A whole record through a unit's record path (textio/testing/records.h).
#include "textio/testing/records.h"

#include "textio/output_unit.h"

namespace textio {

// Composes one record in the unit's own buffer and finishes it at once; room is made before any
// character is placed.
Condition putRecord(std::int32_t unit, const char* chars, std::size_t length, bool leaveOpen) {
  OutputUnit* target = outputUnit(unit);
  RecordBuffer* record = target != nullptr ? ownRecord(*target) : nullptr;
  // An unknown unit, or one without a record buffer, gives the same condition as a failed
  // makeRoom.
  if (record == nullptr) return {message::recordOverflow, unit, 0};
  beginRecord(*record);
  if (!makeRoom(*record, length)) return {message::recordOverflow, unit, 0};
  placeCharacters(*record, chars, length);
  record->noTerminator = leaveOpen;
  return finishOwnRecord(*target);
}

}  // namespace textio
