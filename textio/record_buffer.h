// The record buffer of an output unit: where format-directed and
// list-directed output compose a record before the write path hands it on.
// Included by units.h; include that.
#pragma once

#include <cstddef>
#include <cstring>

#include "textio/check.h"

namespace textio {

// The record buffer of an output unit, shared by format-directed and
// list-directed output.  It is kept from statement to statement and grows
// on demand.  Invariant: every byte from highWater to capacity is a blank;
// two bytes beyond capacity are kept spare so that putRecord can append
// CR LF in place.
struct RecordBuffer {
  char* data = nullptr;
  std::size_t capacity = 0;   // record capacity (the usable length)
  std::size_t position = 0;   // the current position, 0-based
  std::size_t highWater = 0;  // the furthest position written
  bool noTerminator = false;  // the record is to be written without CR LF
};

// The bytes kept beyond the capacity for the terminator CR LF.
inline constexpr std::size_t spareForTerminator = 2;

// Gives an empty buffer (no data yet) its first, blank allocation of the
// nominal record length.  False when the memory cannot be had.
bool allocateRecord(RecordBuffer& record) noexcept;

// Starts a new record: the used part (start to high-water mark) is blanked,
// position and high-water mark go to the start and the no-terminator mark
// is cleared.  In line: it runs once per record, and mostly finds nothing
// to blank, since finishing a record blanks it already.
void blankUsedPart(RecordBuffer& record) noexcept;
inline void beginRecord(RecordBuffer& record) noexcept {
  if (record.highWater != 0) blankUsedPart(record);
  record.position = 0;
  record.highWater = 0;
  record.noTerminator = false;
}

// True when `length` characters fit at the current position.
inline bool hasRoom(const RecordBuffer& record, std::size_t length) noexcept {
  return record.position <= record.capacity && length <= record.capacity - record.position;
}

// Makes room for `length` characters at the current position.  The buffer
// grows by the largest of the shortfall, 512 characters and an eighth of the
// capacity; the new space is blank.  False when the memory cannot be had.
// (The check is in line: almost every field fits the buffer as it is.)
bool growRecord(RecordBuffer& record, std::size_t length) noexcept;
inline bool makeRoom(RecordBuffer& record, std::size_t length) noexcept {
  if (hasRoom(record, length)) return true;
  return growRecord(record, length);
}

// Advances the position past `length` characters edited in place at the
// current position and raises the high-water mark.
inline void advance(RecordBuffer& record, std::size_t length) noexcept {
  ULPX_ASSERT(hasRoom(record, length), "room must have been made for the characters");
  record.position += length;
  if (record.position > record.highWater) record.highWater = record.position;
}

// Places `length` characters at the current position, advances the
// position and raises the high-water mark.
inline void placeCharacters(RecordBuffer& record, const char* chars, std::size_t length) noexcept {
  ULPX_ASSERT(hasRoom(record, length), "room must have been made for the characters");
  if (length != 0) std::memcpy(record.data + record.position, chars, length);
  advance(record, length);
}

}  // namespace textio
