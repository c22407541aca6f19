// Units, records and the end of the run.
//
// Three units exist: -1 (standard output, "CONOUT$"), -4 (standard input,
// "CONIN$") and 1 (the results file).  Every record is handed to the
// operating system as soon as it is complete, with one write(2) of the whole
// record; nothing is buffered between records.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "textio/condition.h"

namespace textio {

// Sets the I/O layer up before the first statement: a console output pipe
// whose reader has gone then fails a write with EPIPE (message 38) instead of
// killing the process silently with SIGPIPE.
void setUpUnits() noexcept;

// The length limit of list-directed records on an output unit.
inline constexpr std::int32_t listLineLength = 80;

// Connects unit 1 to the results file named by the 260-character name
// (only its first 256 characters count; leading blanks and trailing blanks
// and NULs are dropped).  The file is opened for reading and writing and
// created when missing; an existing file keeps its content until the first
// record is written.  When writing is refused (no permission, read-only
// medium, or another run holds the file) the unit is connected read-only and
// its first write fails with message 47.  Other refusals give 9, 29, 30, 42
// or 43.
Condition openResults(std::string_view name);

// Hands one record to the operating system at once, with CR LF appended
// unless leaveOpen is set.  Failures: 47 (read-only results file, nothing
// written), 38 with errno (the write or the truncation after the first
// record failed).
Condition putRecord(std::int32_t unit, const char* chars, std::size_t length, bool leaveOpen);

// The name a report shows for the unit ("CONOUT$", "CONIN$", or the
// results file's name as recorded when it was opened; empty before that).
std::string_view unitName(std::int32_t unit) noexcept;

// Closes every connected unit (the results file; the console streams stay
// open).  Safe to call from the console control thread while the program's
// thread is inside putRecord: a record being written is completed first, and
// a program thread that reaches putRecord after another thread has closed
// the units is parked for good (the closing thread is ending the process).
void closeAllUnits() noexcept;

// Puts the terminal back into the modes it had before the key wait changed
// them; does nothing when they were not changed.  Safe to call from the
// console control thread.
void restoreConsole() noexcept;

// STOP: closes the units and ends the process with status 0.  An empty stop
// text writes nothing; a non-empty one goes to the error stream.
[[noreturn]] void stopRun(std::string_view stopText);

// Normal end: restores the console, closes the units, exit status 0.
[[noreturn]] void endRun();

// True when a key press is waiting on the controlling terminal; the key is
// not consumed.  In the terminal's ordinary line mode the terminal offers
// typed characters only once Enter completes the line; waitForKey switches
// to key-at-a-time mode first.  False when the process has no terminal.
bool keyPending();

// The final key wait: returns once keyPending() would be true, blocking
// rather than spinning; returns at once when the process has no
// controlling terminal.  The terminal is put into non-canonical mode without
// echo only for the wait and restored on every way out.
void waitForKey();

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

// The record buffer of output unit -1 or 1, created on first use (null for
// any other unit, or when its first allocation fails).
RecordBuffer* recordBuffer(std::int32_t unit) noexcept;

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

// Makes room for `length` characters at the current position.  The buffer
// grows by the largest of the shortfall, 512 characters and an eighth of the
// capacity; the new space is blank.  False when the memory cannot be had.
// (The check is in line: almost every field fits the buffer as it is.)
bool growRecord(RecordBuffer& record, std::size_t length) noexcept;
inline bool makeRoom(RecordBuffer& record, std::size_t length) noexcept {
  if (record.position <= record.capacity && length <= record.capacity - record.position) return true;
  return growRecord(record, length);
}

// Advances the position past `length` characters edited in place at the
// current position (room must have been made) and raises the high-water
// mark.
inline void advance(RecordBuffer& record, std::size_t length) noexcept {
  record.position += length;
  if (record.position > record.highWater) record.highWater = record.position;
}

// Places `length` characters at the current position (room must have been
// made), advances the position and raises the high-water mark.
inline void placeCharacters(RecordBuffer& record, const char* chars, std::size_t length) noexcept {
  if (length != 0) std::memcpy(record.data + record.position, chars, length);
  advance(record, length);
}

// Writes the record (start to high-water mark) as putRecord does, with
// leaveOpen = the no-terminator mark, then begins the next record.  A record
// of the unit's own buffer takes its CR LF in the buffer's spare bytes and
// goes out in one system call.
Condition finishRecord(std::int32_t unit, RecordBuffer& record) noexcept;

}  // namespace textio
