// The record buffer of an output unit: where format-directed and
// list-directed output compose a record before the write path hands it on.
// Internal: the compiled formats expand it in line (formatted_compiled.h);
// every other user is a source of the layer.
#pragma once

#include "textio/compiled_path_only.h"

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "textio/check.h"

namespace textio {

// The record buffer of an output unit, shared by format-directed and
// list-directed output.  It is kept from statement to statement and grows
// on demand.  Invariant: every byte from highWater to capacity is a blank;
// two bytes beyond capacity are kept spare so that the record path can
// append CR LF in place.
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

// The first allocation of a record buffer; a buffer only ever grows.
inline constexpr std::size_t defaultRecordLength = 132;

// The records of a sweep are short: blanking the first this many bytes
// takes a few fixed stores, where a call of memset costs more than the
// blanking itself.  Every buffer has them.
inline constexpr std::size_t shortRecordBytes = 64;
static_assert(2 * shortRecordBytes <= defaultRecordLength + spareForTerminator);

// Blanks one short block with eight-byte stores, written out: a memset of
// a constant length may become a string instruction (rep stos) where the
// compiler weighs the code for size, and that costs more than the record.
inline void blankShortBlock(char* block) noexcept {
  constexpr std::uint64_t blanks = 0x2020202020202020u;
  static_assert(shortRecordBytes == 8 * sizeof blanks);
  std::memcpy(block, &blanks, 8);
  std::memcpy(block + 8, &blanks, 8);
  std::memcpy(block + 16, &blanks, 8);
  std::memcpy(block + 24, &blanks, 8);
  std::memcpy(block + 32, &blanks, 8);
  std::memcpy(block + 40, &blanks, 8);
  std::memcpy(block + 48, &blanks, 8);
  std::memcpy(block + 56, &blanks, 8);
}

// Blanks the first `length` bytes of the buffer, whose bytes from `length`
// on are blank already; a short record is blanked with the fixed stores of
// one or two whole short blocks.
inline void blankFirst(RecordBuffer& record, std::size_t length) noexcept {
  ULPX_ASSERT(length <= record.capacity + spareForTerminator, "only the buffer's own bytes are blanked");
  ULPX_ASSERT(record.capacity >= defaultRecordLength, "a buffer is never below its first allocation");
  if (length <= shortRecordBytes) {
    blankShortBlock(record.data);
  } else if (length <= 2 * shortRecordBytes) {
    blankShortBlock(record.data);
    blankShortBlock(record.data + shortRecordBytes);
  } else {
    std::memset(record.data, ' ', length);
  }
}

// Starts a new record: the used part (start to high-water mark, which may
// include the terminator's spare bytes after a write) is blanked,
// position and high-water mark go to the start and the no-terminator mark
// is cleared.  In line: it runs once per record, after its write, and
// again at the start of a statement, where it mostly finds nothing to blank.
inline void beginRecord(RecordBuffer& record) noexcept {
  if (record.highWater != 0) blankFirst(record, record.highWater);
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
// position and raises the high-water mark.  An empty text may come without
// characters (a null pointer), which memcpy must never be given.
inline void placeCharacters(RecordBuffer& record, const char* chars, std::size_t length) noexcept {
  ULPX_ASSERT(hasRoom(record, length), "room must have been made for the characters");
  if (length == 0) return;
  std::memcpy(record.data + record.position, chars, length);
  advance(record, length);
}

}  // namespace textio
