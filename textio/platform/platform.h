// The operating system as the I/O layer sees it: one narrow interface, with
// one implementation per platform beside this header: posix/ (Linux with
// glibc) and win32/.  No other file of the layer makes a system call.
//
// One error convention for the whole interface: a call that can fail
// returns an ErrorCode, 0 for success or the system's own error number
// (errno on POSIX), which a report shows with errorText().  Interrupted
// calls, short writes and descriptors left non-blocking by whoever started
// the process are dealt with here; the layer never sees them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace textio::platform {

// An open file, device or stream of the process: a descriptor on POSIX, a
// handle value on Windows.
using Handle = std::intptr_t;
inline constexpr Handle noHandle = -1;

// 0, or the system's error number.
using ErrorCode = int;

// The error a write to a unit that is not connected gives (EBADF on POSIX).
ErrorCode notConnectedError() noexcept;

// The system's own text for the error ("No space left on device"), without
// locale or allocation, usable on any thread; null for a number the system
// has no text for.
const char* errorText(ErrorCode error) noexcept;

// --- the process ---------------------------------------------------------

// Sets the process up before the first statement: a write to a pipe whose
// reader has gone, or past the file-size limit, fails with its error code
// instead of killing the process with a signal.
void prepareProcess() noexcept;

// Ends the process at once with the status: no destructors, no buffers
// flushed (there are none: every record is written when it is complete).
[[noreturn]] void exitProcess(int status) noexcept;

// Blocks the calling thread for good; the thread that ends the run is about
// to end the process.
[[noreturn]] void parkThread() noexcept;

// Sleeps for `ms` milliseconds, resuming after an interrupting signal.
void sleepMilliseconds(long ms) noexcept;

// Nanoseconds of a monotonic clock.
std::int64_t monotonicNanoseconds() noexcept;

// --- standard streams ----------------------------------------------------

enum class StandardStream { input, output, error };
Handle standardStream(StandardStream stream) noexcept;

// True when the handle is a terminal (a console).
bool isTerminal(Handle handle) noexcept;

// The terminal's width in columns; 0 when it does not tell.
int terminalColumns(Handle handle) noexcept;

// --- writing -------------------------------------------------------------

struct Bytes {
  const char* data;
  std::size_t length;
};

// Writes every byte at the handle's own position (a stream, a pipe, a
// device), normally with one system call; a short or interrupted write goes
// on with the rest, and a handle that cannot take bytes now is waited for.
ErrorCode writeStream(Handle handle, const char* bytes, std::size_t length) noexcept;

// writeStream of the pieces in order, with one system call normally, so that
// a report or a status line never mixes with other output.
ErrorCode writePieces(Handle handle, const Bytes* pieces, int count) noexcept;

// Writes every byte at the file offset, leaving the handle's own position
// alone; a short write goes on with the rest.  A failure may leave part of
// the bytes in place (setEndOfFile takes them away).
ErrorCode writeAt(Handle handle, const char* bytes, std::size_t length, std::int64_t offset) noexcept;

// Cuts or extends the file to `size` bytes.
ErrorCode setEndOfFile(Handle handle, std::int64_t size) noexcept;

// --- the results file ----------------------------------------------------

// Opens the named file for reading and writing, created when missing (mode
// 0666 less the umask).  A FIFO is opened for writing alone, as a stream:
// the open waits for a reader, and a reader that leaves fails the next
// write (EPIPE).  The handle never is one of the standard streams.
ErrorCode openForWriting(const char* name, Handle& handle) noexcept;

// Opens the named existing file for reading only, without waiting for a
// writer (a FIFO): the handle is never read.
ErrorCode openForReading(const char* name, Handle& handle) noexcept;

// Has the system put every byte written through the handle on its storage
// (fsync on POSIX): a device that takes the bytes now but fails them later,
// at writeback (a full thin-provisioned disk, a network file system, a quota
// checked then), tells it here.  For regular files only.
ErrorCode flushToStorage(Handle handle) noexcept;

// Closes the handle; the error is the system's last word on the file (a
// network file system may report a failed write only here).  The handle is
// gone either way.
ErrorCode closeHandle(Handle handle) noexcept;

bool isRegularFile(Handle handle) noexcept;

// Takes this run's exclusive hold of the file (other processes may read it
// but not take it for writing).  False only when another process holds it;
// a file system without locks lets the file be used unheld.
bool holdForThisRun(Handle handle) noexcept;

// The absolute path of the name against the current directory, "."
// components and repeated separators left out; empty when the current
// directory cannot be had.
std::string fullPath(std::string_view name);

// Why an open was refused, as far as the layer's messages tell causes apart.
enum class OpenRefusal {
  missingDirectory,  // a directory of the path does not exist
  accessDenied,      // no permission, or a read-only medium
  badName,           // too long, invalid, a link loop, or a directory
  noDevice,          // a device file with no device behind it
  heldElsewhere,     // another process holds the file (a running program, a busy device)
  other,
};
OpenRefusal classifyOpenRefusal(ErrorCode error) noexcept;

// --- console input -------------------------------------------------------

enum class InputKind { terminal, regularFile, other };
InputKind inputKind(Handle handle) noexcept;

// Reads up to `room` bytes into `into`; `got` is the count, 0 at the end of
// input.  A handle that has no bytes now is waited for.
ErrorCode readSome(Handle handle, char* into, std::size_t room, std::size_t& got) noexcept;

// True when the read error ends input as its end does (a broken pipe).
bool errorEndsInput(ErrorCode error) noexcept;

// Moves the file position of a regular file `bytes` back from where it is.
ErrorCode stepBack(Handle handle, std::size_t bytes) noexcept;

// --- the terminal ----------------------------------------------------------

// Opens the console device, whatever the standard streams are: 0 and the
// handle; 0 and noHandle when the process has no console (no controlling
// terminal); the system's error when it has one that cannot be opened (too
// many open files, no permission).  Opened on each call: the caller keeps it.
ErrorCode openConsoleDevice(Handle& console) noexcept;

// True when a key press waits on the console; nothing is consumed.
bool consoleKeyPending(Handle console) noexcept;

// Saves the console's modes, then switches to key-at-a-time input without
// echo, keeping keys already typed.  False when the modes cannot be read.
bool enterKeyMode(Handle console) noexcept;

// Puts back the modes that enterKeyMode saved; nothing when it saved none.
// Safe on any thread.
void restoreSavedModes(Handle console) noexcept;

enum class ConsoleWait { keyPending, closed };
// Blocks until a key waits on the console, or the console is closed
// (hung up, or failing: no key can come then).
ConsoleWait awaitKey(Handle console) noexcept;

enum class ConsoleState { notTerminal, terminal, closed };
ConsoleState consoleState(Handle handle) noexcept;

// --- console control events -------------------------------------------

// What the console or the system asks of the run, as the platform delivers
// it: the three console events the report names, a request to end without
// a report, and the stop key (Ctrl-Z, where the platform has job control).
enum class ConsoleSignal { interrupt, breakKey, windowClose, termination, stop };

// Where the handler runs: on a thread of its own, which may block and wait
// for the program's thread; or, when no thread could be made, on whatever
// thread the event interrupts, where it may use only what is safe in a
// signal handler and must not wait for the thread it interrupted.  (A
// thread of its own whose wait for events failed hands them to signal
// handlers on itself: still its own thread, but in a signal handler.)
enum class ControlDelivery { ownThread, interruptedThread };

// Ends the run for every request but the stop, which it sees through and
// returns from.
using ControlHandler = void (*)(ConsoleSignal request, ControlDelivery delivery);

// Delivers the console's control events to the handler from now on.  Called
// once, before any other thread exists.  Returns how they are delivered.
ControlDelivery startControlEvents(ControlHandler handler) noexcept;

// Stops the process as the stop key asks, and returns once it is continued
// (fg).  Where the platform has no stop, returns at once.
void stopAsAsked() noexcept;

// True when a window-close event has happened but the handler has not been
// given it yet.
bool closeEventPending() noexcept;

// True when whoever started the process asked for hang-ups to be ignored
// (nohup): a terminal that hangs up is then no window-close event, and no
// handler is given one.  Known once startControlEvents has run.  An
// interrupt or break signal ignored at start stays ignored likewise.
bool hangUpIgnored() noexcept;

// Has `action` run before the process dies of any signal whose default
// action ends it and that is neither a control event nor ignored at start
// (on POSIX: SIGUSR1, SIGALRM, SIGXCPU, SIGSEGV, SIGABRT, the real-time
// signals, ...); the process then dies of that signal as before.  The
// action runs in a signal handler, on any thread: it may use only what is
// safe there.  A signal that a handler of the process's own runtime (a
// sanitizer's) already takes is left to it.  Where the platform has no
// such signals, nothing.
using BeforeDeath = void (*)() noexcept;
void runBeforeDeath(BeforeDeath action) noexcept;

// Ends the process as a termination request asks (on POSIX: death by
// SIGTERM, which the parent sees).
[[noreturn]] void endByTermination() noexcept;

// --- traceback -------------------------------------------------------------

// Makes the frame walker's first call, which loads what it needs and may
// allocate, while allocating is still harmless.
void prepareFrameWalker() noexcept;

// The calling thread's return addresses, innermost (the caller's) first;
// the count, at most `capacity` (at most 256).
int captureFrames(void** frames, int capacity) noexcept;

// The file name of the image (executable or library) holding the address,
// and the address's offset within it; false when no loaded image holds it.
bool locateFrame(void* pc, std::string_view& image, std::uintptr_t& offset) noexcept;

}  // namespace textio::platform
