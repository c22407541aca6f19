// Units, records and the end of the run.
//
// Three units exist: -1 (standard output, "CONOUT$"), -4 (standard input,
// "CONIN$") and 1 (the results file).  Every record is handed to the
// operating system as soon as it is complete, in one system call for the
// whole record (a write on the console, a positioned write at the unit's
// own offset on a results file that is a regular file); nothing is
// buffered between records.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "textio/condition.h"

namespace textio {

// Sets the I/O layer up before the first statement: a console output pipe
// whose reader has gone then fails a write with EPIPE (writeError) instead of
// killing the process silently with SIGPIPE (the only place of the layer
// that sets the SIGPIPE disposition); and the console device is opened, so
// that a console that is there but cannot be opened fails the run before
// any work: the failed open of the console input unit (30 with the system's
// error for too many open files, 9 for no permission, ...).  No console at
// all is no failure.
Condition setUpUnits() noexcept;

// The length limit of list-directed records on an output unit.
inline constexpr std::int32_t listLineLength = 80;

// Connects unit 1 to the results file named by the 260-character name
// (only its first 256 characters count; leading blanks and trailing blanks
// and NULs are dropped).  The file is opened for reading and writing and
// created when missing; an existing file keeps its content until the first
// record is written.  A FIFO is written as a stream: the open waits for a
// reader, and the records go in order, none cut back.  When writing is refused (no permission, read-only
// medium, or another run holds the file) the unit is connected read-only and
// its first write fails with writeToReadOnlyFile.  Other refusals give
// permissionDenied, fileNotFound, openFailure, noSuchDevice or badFileName
// (by the first refusal's cause), and no memory for the name gives
// insufficientMemory.
Condition openResults(std::string_view name);

// The name a report shows for the unit ("CONOUT$", "CONIN$", or the
// results file's name as recorded when it was opened; empty before that).
std::string_view unitName(std::int32_t unit) noexcept;

// Closes the results file for good once the system has said that every
// record is on storage (flushed through to the device, not only handed
// over), and checks the close: the run reports success only for what
// storage holds.  Failures: writeError on unit 1 with the system's error
// (the flush or the close failed; the file is closed all the same).
// Nothing to do when unit 1 is not connected; the flush only for a regular
// file that this run writes.  The program calls it before the closing
// messages and before STOP; every report but that of a console control
// event calls it first.  The end of the run is not
// claimed: a console control event during a slow flush ends the run at
// once, and the caller is parked at its next step.
Condition closeResults() noexcept;

// Closes every connected unit (the results file; the console streams stay
// open), claiming the end of the run for the calling thread (the layer's one
// end-of-run guard).
// Safe to call from the console control thread while the program's thread
// is inside putRecord: a record being written is completed first, and a
// program thread that reaches putRecord, or wants to end the run itself,
// after another thread has claimed the end is parked for good (that thread
// is ending the process).
void closeAllUnits() noexcept;

// Puts the terminal back into the modes it had before the key wait changed
// them; does nothing when they were not changed.  Safe to call from the
// console control thread.
void restoreConsole() noexcept;

// For a stop of the process: puts the terminal back into the modes it had
// before the key wait; true when key mode was on (resumeKeyMode sets it
// again once the process goes on).  Safe to call from the console control
// thread.
bool setKeyModeAside() noexcept;
void resumeKeyMode() noexcept;

// STOP: closes the units and ends the process with status 0.  An empty stop
// text writes nothing; a non-empty one goes to the error stream.  Status 0
// says that the results are stored: the caller has had closeResults'
// answer first.
[[noreturn]] void stopRun(std::string_view stopText);

// Normal end: restores the console, closes the units, exit status 0.  As
// for STOP, the caller has had closeResults' answer first.
[[noreturn]] void endRun();

// How the final key wait ended.
enum class KeyWaitEnd {
  keyPending,     // a key waits on the terminal (it is not consumed)
  noConsole,      // the process has no terminal: no key can ever come
  consoleClosed,  // the terminal was closed (hung up) during the wait
};

// The final key wait: returns once a key press waits on the terminal, blocking
// rather than spinning; returns at once when the process has no
// controlling terminal, and when the terminal is closed during the wait
// (as noConsole when hang-ups are ignored, as under nohup: no terminal is
// left then, and no event happened).
// The terminal is put into non-canonical mode without echo only for the
// wait and restored on every way out.
KeyWaitEnd waitForKey();

}  // namespace textio
