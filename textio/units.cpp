#include "textio/units.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/uio.h>
#include <termios.h>
#include <unistd.h>

namespace textio {
namespace {

constexpr std::size_t defaultRecordLength = 132;
constexpr std::size_t spareForTerminator = 2;  // CR LF appended in place
constexpr std::size_t maxNameLength = 256;
constexpr int noDescriptor = -1;

// The state of an output unit.  The descriptor is atomic because the console
// control thread may close the results file while the program's thread is
// writing; `writing` lets the closing thread wait for a record in flight.
// Records are written by the program's thread alone, so a flag serves where
// a count of writers would be needed otherwise.
struct OutputUnit {
  OutputUnit(std::int32_t number, int fd) noexcept : number(number), fd(fd) {}
  std::int32_t number;
  std::atomic<int> fd;
  std::atomic<bool> writing{false};
  RecordBuffer buffer;
  bool recordOpen = false;
  bool truncatePending = false;
  bool readOnly = false;
  // A results file that is a regular file is written at positions that the
  // unit keeps itself: with the console control thread running, a write at
  // the descriptor's own file position costs the kernel a lock of that
  // position on every record, which a positioned write does without.
  bool positioned = false;
  off_t offset = 0;  // where the next record goes, when positioned
  // The results file's name for reports: the bytes are filled in before the
  // length is published, so a report from the other thread sees a whole name.
  char name[maxNameLength + 1] = {};
  std::atomic<std::size_t> nameLength{0};
};

OutputUnit consoleOutput{consoleOutputUnit, STDOUT_FILENO};
OutputUnit results{resultsUnit, noDescriptor};

OutputUnit* outputUnit(std::int32_t unit) noexcept {
  if (unit == consoleOutputUnit) return &consoleOutput;
  if (unit == resultsUnit) return &results;
  return nullptr;
}

// Set once closeAllUnits has run.  The thread that closed the units is the one
// ending the process; any other thread that tries to write afterwards is the
// program's thread, which must not run on (nor report anything) meanwhile.
std::atomic<bool> unitsClosed{false};
thread_local bool closedByThisThread = false;

[[noreturn]] void parkForGood() noexcept {
  for (;;) pause();
}

void sleepMilliseconds(long ms) noexcept {
  timespec pause{0, ms * 1000000L};
  while (nanosleep(&pause, &pause) != 0 && errno == EINTR) {
  }
}

// Keeps a descriptor of ours off 0, 1 and 2: when the process was started
// with a standard stream closed, the results file must not become the
// console output (or input) by accident.
int aboveStandardStreams(int fd) noexcept {
  if (fd < 0 || fd > STDERR_FILENO) return fd;
  int moved = fcntl(fd, F_DUPFD_CLOEXEC, STDERR_FILENO + 1);
  int saved = errno;
  close(fd);
  errno = saved;
  return moved;
}

// ---------------------------------------------------------------------------
// Writing

// Waits until the descriptor can take more bytes (an output stream that
// someone set non-blocking).  Returns 0 or an errno value.
int waitWritable(int fd) noexcept {
  pollfd want{fd, POLLOUT, 0};
  while (poll(&want, 1, -1) < 0) {
    if (errno != EINTR) return errno;
  }
  return 0;
}

// A descriptor that cannot take bytes now (set non-blocking by someone)
// is waited for; an interrupted call is repeated.  True when the write
// should be tried again, with `failure` left 0; otherwise `failure` is the
// errno value that ends the write.
bool retryAfter(int fd, int& failure) noexcept {
  failure = errno;
  if (failure == EINTR) {
    failure = 0;
    return true;
  }
  if (failure == EAGAIN || failure == EWOULDBLOCK) failure = waitWritable(fd);
  return failure == 0;
}

// Where a unit's bytes go: a descriptor, written at its own file position,
// or, when `offset` is set, at that position, which each write advances.
struct Sink {
  int fd;
  off_t* offset;
};

// write(2) without the bookkeeping of a cancellation point (two calls into
// the threads library around every write, a good part of a record's user
// time): no thread of this program is ever cancelled.  (syscall() is a
// glibc facility; POSIX has no write that is not a cancellation point.)
ssize_t writeSystemCall(Sink sink, const char* bytes, std::size_t length) noexcept {
  if (sink.offset != nullptr) {
#if defined(__LP64__)
    // A 64-bit system passes the position as one argument.
    return syscall(SYS_pwrite64, sink.fd, bytes, length, *sink.offset);
#else
    return pwrite(sink.fd, bytes, length, *sink.offset);
#endif
  }
  return syscall(SYS_write, sink.fd, bytes, length);
}

// Takes bytes that a write has placed off a positioned sink's position.
void advancePosition(Sink sink, std::size_t written) noexcept {
  if (sink.offset != nullptr) *sink.offset += static_cast<off_t>(written);
}

// The loop around one writing system call, from the result `written` of
// its first call on: `attempt` makes the call for what is left, `consume`
// takes the bytes written off and says whether any are left.  An
// interrupted or refused call is retried as retryAfter says.  Returns 0 or
// the errno value of the failure.
template <typename Attempt, typename Consume>
int writeUntilDone(int fd, ssize_t written, Attempt attempt, Consume consume) noexcept {
  for (;; written = attempt()) {
    if (written < 0) {
      int failure;
      if (retryAfter(fd, failure)) continue;
      return failure;
    }
    if (written == 0) return EIO;  // no progress on a non-empty write
    if (!consume(static_cast<std::size_t>(written))) return 0;
  }
}

// Goes on with a write that the first call (with result `written`) did not
// finish.
int finishWriting(Sink sink, const char* bytes, std::size_t length, ssize_t written) noexcept {
  return writeUntilDone(
      sink.fd, written, [&] { return writeSystemCall(sink, bytes, length); },
      [&](std::size_t done) {
        advancePosition(sink, done);
        bytes += done;
        length -= done;
        return length > 0;
      });
}

// Writes every byte of one piece with one write(2), normally; a short write
// goes on with the rest.  In line: the usual case is one call, and a call
// level less on the way back from the system is worth having per record.
inline int writeAll(Sink sink, const char* bytes, std::size_t length) noexcept {
  if (length == 0) return 0;
  ssize_t written = writeSystemCall(sink, bytes, length);
  if (written != static_cast<ssize_t>(length)) return finishWriting(sink, bytes, length, written);
  advancePosition(sink, length);
  return 0;
}

// Writes every byte of the pieces with as few system calls as the system
// allows: normally one writev(2) (pwritev for a positioned sink: a glibc and
// Linux facility, which POSIX lacks); a short write goes on with the rest.
int writeFully(Sink sink, iovec* pieces, int count) noexcept {
  auto skipDone = [&] {
    while (count > 0 && pieces->iov_len == 0) {
      ++pieces;
      --count;
    }
    return count > 0;
  };
  if (!skipDone()) return 0;
  auto attempt = [&] {
    return sink.offset != nullptr ? pwritev(sink.fd, pieces, count, *sink.offset) : writev(sink.fd, pieces, count);
  };
  return writeUntilDone(
      sink.fd, attempt(), attempt,
      [&](std::size_t left) {
        advancePosition(sink, left);
        while (count > 0 && left >= pieces->iov_len) {
          left -= pieces->iov_len;
          ++pieces;
          --count;
        }
        if (count > 0) {
          pieces->iov_base = static_cast<char*>(pieces->iov_base) + left;
          pieces->iov_len -= left;
        }
        return skipDone();
      });
}

bool insideRecordBuffer(const RecordBuffer& record, const char* chars, std::size_t length) noexcept {
  if (record.data == nullptr || chars < record.data) return false;
  auto offset = static_cast<std::size_t>(chars - record.data);
  return offset <= record.capacity && length <= record.capacity - offset;
}

// Writes the record and its terminator.  A record built in the unit's own
// buffer gets CR LF in its two spare bytes, which are blanked again after,
// so the whole record goes out in one write(2); any other record goes out as
// two pieces of one writev call.
int writeRecord(OutputUnit& unit, Sink sink, const char* chars, std::size_t length, bool leaveOpen) noexcept {
  static const char terminator[2] = {'\r', '\n'};
  if (leaveOpen) return writeAll(sink, chars, length);
  if (insideRecordBuffer(unit.buffer, chars, length)) {
    char* end = const_cast<char*>(chars) + length;
    std::memcpy(end, terminator, 2);
    int failure = writeAll(sink, chars, length + 2);
    std::memcpy(end, "  ", 2);
    return failure;
  }
  iovec pieces[2] = {{const_cast<char*>(chars), length}, {const_cast<char*>(terminator), 2}};
  return writeFully(sink, pieces, 2);
}

// The results file is replaced by this run: once its first record is in
// place, everything after it goes.  Only set for a regular file.
int truncateAfterFirstRecord(Sink sink) noexcept {
  off_t here = sink.offset != nullptr ? *sink.offset : lseek(sink.fd, 0, SEEK_CUR);
  if (here < 0) return errno;
  while (ftruncate(sink.fd, here) != 0) {
    if (errno != EINTR) return errno;
  }
  return 0;
}

// `write(sink)` writes one record on the connected unit and returns 0 or an
// errno value.
template <typename Write>
Condition writeOnConnectedUnit(OutputUnit& unit, bool leaveOpen, Write write) noexcept {
  int fd = unit.fd.load();
  if (fd < 0) return {38, unit.number, EBADF};  // not connected, or closed
  if (unit.readOnly) return {47, unit.number, 0};
  const Sink sink{fd, unit.positioned ? &unit.offset : nullptr};
  if (int failure = write(sink)) return {38, unit.number, failure};
  if (unit.truncatePending) {
    unit.truncatePending = false;
    if (int failure = truncateAfterFirstRecord(sink)) return {38, unit.number, failure};
  }
  unit.recordOpen = leaveOpen;
  return {};
}

// Every record's way to the system.  The write is announced before the
// closed flag is looked at; closeAllUnits sets that flag before it looks at
// this one, so one of the two sees the other (both are sequentially
// consistent).  Withdrawing the announcement needs only to come after the
// write: a release store.
template <typename Write>
Condition writeOnUnit(OutputUnit& unit, bool leaveOpen, Write write) noexcept {
  unit.writing.store(true);
  if (unitsClosed.load() && !closedByThisThread) {
    unit.writing.store(false, std::memory_order_release);
    parkForGood();
  }
  Condition outcome = writeOnConnectedUnit(unit, leaveOpen, write);
  unit.writing.store(false, std::memory_order_release);
  return outcome;
}

// ---------------------------------------------------------------------------
// Opening the results file

// The name rules: the first 256 characters, without leading blanks and
// without trailing blanks and NULs.
std::string_view trimmedName(std::string_view name) noexcept {
  name = name.substr(0, maxNameLength);
  std::size_t first = name.find_first_not_of(' ');
  if (first == std::string_view::npos) return {};
  std::size_t last = name.find_last_not_of(std::string_view(" \0", 2));
  return name.substr(first, last - first + 1);
}

// The absolute path of the name against the current directory, with "."
// components and repeated slashes left out (".." is kept: without looking
// at the file system it cannot be resolved soundly).  Empty when the
// current directory cannot be had.
std::string absolutePath(std::string_view name) {
  std::string joined;
  if (name.empty() || name.front() != '/') {
    char cwd[PATH_MAX];
    if (getcwd(cwd, sizeof cwd) == nullptr) return {};
    joined = cwd;
    joined += '/';
  }
  joined += name;
  std::string path;
  std::size_t at = 0;
  while (at <= joined.size()) {
    std::size_t slash = std::min(joined.find('/', at), joined.size());
    std::string_view part(joined.data() + at, slash - at);
    if (!part.empty() && part != ".") {
      path += '/';
      path += part;
    }
    at = slash + 1;
  }
  if (path.empty()) path.push_back('/');  // the root itself
  return path;
}

void recordName(std::string_view openedName) {
  results.nameLength.store(0);
  if (openedName.empty()) return;
  std::string path = absolutePath(openedName);
  std::string_view shown = (!path.empty() && path.size() <= maxNameLength) ? std::string_view(path) : openedName;
  shown = shown.substr(0, maxNameLength);
  std::memcpy(results.name, shown.data(), shown.size());
  results.name[shown.size()] = '\0';
  results.nameLength.store(shown.size());
}

// Why the system refused the open, as a message number:
//   ENOENT, ENOTDIR            29 a directory of the path (or the file, for
//                                 the read-only retry) does not exist
//   EACCES, EPERM, EROFS        9 access denied or read-only medium, after
//                                 the read-only retry also failed
//   ENAMETOOLONG, EINVAL,      43 the name cannot name a results file: too
//   ELOOP, EISDIR                 long, invalid, a symbolic-link loop, or a
//                                 directory (a directory would otherwise pass
//                                 the read-only retry and fail later with a
//                                 misleading 47)
//   ENXIO, ENODEV              42 a device file with no device behind it
//   anything else              30 with the errno attached (EMFILE, ENFILE,
//                                 ENOSPC, EDQUOT, ENOMEM, EIO, ...)
Condition openFailure(int error) noexcept {
  switch (error) {
    case ENOENT:
    case ENOTDIR:
      return {29, resultsUnit, 0};
    case EACCES:
    case EPERM:
    case EROFS:
      return {9, resultsUnit, 0};
    case ENAMETOOLONG:
    case EINVAL:
    case ELOOP:
    case EISDIR:
      return {43, resultsUnit, 0};
    case ENXIO:
    case ENODEV:
      return {42, resultsUnit, 0};
    default:
      return {30, resultsUnit, error};
  }
}

// Refusals after which the file is opened for reading only: no permission
// to write, a read-only medium, or another process holding the file
// (ETXTBSY: a running executable; EBUSY: a device in exclusive use).
bool readOnlyWillDo(int error) noexcept {
  return error == EACCES || error == EPERM || error == EROFS || error == ETXTBSY || error == EBUSY;
}

int openReadOnly(const char* path) noexcept {
  return aboveStandardStreams(open(path, O_RDONLY | O_CLOEXEC | O_NOCTTY));
}

// "Allowing other processes to read it but not to write it": an exclusive
// advisory lock on a regular file.  False only when another process holds
// it; a file system without locks (ENOLCK) is used unlocked.
bool lockedForThisRun(int fd) noexcept {
  while (flock(fd, LOCK_EX | LOCK_NB) != 0) {
    if (errno == EINTR) continue;
    return errno != EWOULDBLOCK;
  }
  return true;
}

bool isRegularFile(int fd) noexcept {
  struct stat status {};
  return fstat(fd, &status) == 0 && S_ISREG(status.st_mode);
}

// truncatePending only for a regular file: a device (/dev/null, /dev/full)
// or a FIFO cannot be cut, and need not be.  Only a regular file is written
// at positions of the unit's own, from its start.
void connectResults(int fd, bool readOnly) noexcept {
  bool regular = isRegularFile(fd);
  results.readOnly = readOnly;
  results.truncatePending = regular && !readOnly;
  results.positioned = regular && !readOnly;
  results.offset = 0;
  results.recordOpen = false;
  results.fd.store(fd);
}

void disconnectResults() noexcept {
  int old = results.fd.exchange(noDescriptor);
  if (old >= 0) close(old);
}

}  // namespace

void setUpUnits() noexcept {
  // A console output that is a pipe whose reader has gone must give message
  // 38 (EPIPE) rather than kill the run without a word.
  signal(SIGPIPE, SIG_IGN);
}

Condition openResults(std::string_view name260) {
  std::string name(trimmedName(name260));
  disconnectResults();
  // A NUL inside the name would silently cut it short for the system: the
  // name is refused, and reports show it up to the NUL.
  std::size_t nul = name.find('\0');
  recordName(std::string_view(name).substr(0, nul));
  if (name.empty() || nul != std::string::npos) return {43, resultsUnit, 0};

  bool readOnly = false;
  int fd = aboveStandardStreams(open(name.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOCTTY, 0666));
  if (fd < 0) {
    if (!readOnlyWillDo(errno)) return openFailure(errno);
    fd = openReadOnly(name.c_str());
    if (fd < 0) return openFailure(errno);
    readOnly = true;
  } else if (isRegularFile(fd) && !lockedForThisRun(fd)) {
    // Another run is writing this file: leave it alone, as for a file that
    // another process holds.
    close(fd);
    fd = openReadOnly(name.c_str());
    if (fd < 0) return openFailure(errno);
    readOnly = true;
  }
  connectResults(fd, readOnly);
  return {};
}

Condition putRecord(std::int32_t unit, const char* chars, std::size_t length, bool leaveOpen) {
  OutputUnit* target = outputUnit(unit);
  if (target == nullptr) return {38, unit, EBADF};
  return writeOnUnit(*target, leaveOpen,
                     [&](Sink sink) { return writeRecord(*target, sink, chars, length, leaveOpen); });
}

std::string_view unitName(std::int32_t unit) noexcept {
  if (unit == consoleOutputUnit) return "CONOUT$";
  if (unit == consoleInputUnit) return "CONIN$";
  if (unit == resultsUnit) return {results.name, results.nameLength.load()};
  return {};
}

void closeAllUnits() noexcept {
  // The first thread to close the units is the one that ends the process;
  // a second thread arriving here (the program's thread meeting an error
  // while the console control thread ends the run, or the reverse) waits
  // for that end instead of racing it with an exit status of its own.
  if (unitsClosed.exchange(true) && !closedByThisThread) parkForGood();
  closedByThisThread = true;
  int fd = results.fd.exchange(noDescriptor);
  if (fd < 0) return;
  // A record in flight on the program's thread is let finish, so the file
  // holds every record that was begun.  The wait is bounded: a write that
  // blocks (a FIFO nobody reads) keeps its own reference to the file.
  for (int waited = 0; results.writing.load() && waited < 1000; ++waited) sleepMilliseconds(1);
  close(fd);
}

[[noreturn]] void stopRun(std::string_view stopText) {
  if (!stopText.empty()) {
    iovec pieces[2] = {{const_cast<char*>(stopText.data()), stopText.size()}, {const_cast<char*>("\n"), 1}};
    writeFully(Sink{STDERR_FILENO, nullptr}, pieces, 2);
  }
  restoreConsole();
  closeAllUnits();
  _exit(0);
}

[[noreturn]] void endRun() {
  restoreConsole();
  closeAllUnits();
  _exit(0);
}

// ---------------------------------------------------------------------------
// The console device and the key wait

namespace {

constexpr int notYetOpened = -2;
std::atomic<int> consoleDeviceFd{notYetOpened};

// The console is the controlling terminal, whatever standard input is.
// Opened once, by the program's thread; -1 when the process has none.
int consoleDevice() noexcept {
  int fd = consoleDeviceFd.load();
  if (fd != notYetOpened) return fd;
  fd = aboveStandardStreams(open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC));
  if (fd < 0) fd = -1;
  consoleDeviceFd.store(fd);
  return fd;
}

// The terminal modes while the key wait runs.  The program's thread moves
// idle -> changing -> keyMode and back; restoreConsole may run on the console
// control thread at any moment, so whoever takes the state away from
// `changing` or `keyMode` puts the saved modes back.
enum KeyModeState : int { idle, changing, keyMode };
std::atomic<int> keyModeState{idle};
std::atomic<bool> keyModeApplied{false};  // the tcsetattr into key mode has returned
termios savedModes{};

void applySavedModes() noexcept {
  int fd = consoleDeviceFd.load();
  if (fd >= 0) tcsetattr(fd, TCSANOW, &savedModes);
}

// Key-at-a-time input without echo.  TCSANOW: keys typed before the wait
// began stay queued (TCSAFLUSH would throw them away) and now count.
bool enterKeyMode(int fd) noexcept {
  termios modes{};
  if (tcgetattr(fd, &modes) != 0) return false;
  savedModes = modes;
  modes.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO);
  modes.c_cc[VMIN] = 1;
  modes.c_cc[VTIME] = 0;
  keyModeApplied.store(false);
  keyModeState.store(changing);
  tcsetattr(fd, TCSANOW, &modes);
  keyModeApplied.store(true);
  int expected = changing;
  if (!keyModeState.compare_exchange_strong(expected, keyMode)) {
    applySavedModes();  // restoreConsole ran meanwhile: the wait is over
    return false;
  }
  return true;
}

// Blocks until the terminal has input (or hangs up, or fails: no key can
// come then, and the wait must not spin).
void awaitInput(int fd) noexcept {
  pollfd want{fd, POLLIN, 0};
  while (poll(&want, 1, -1) < 0 && errno == EINTR) {
  }
}

}  // namespace

void restoreConsole() noexcept {
  int was = keyModeState.exchange(idle);
  if (was == idle) return;
  if (was == changing) {
    // The program's thread is inside its tcsetattr into key mode; let it
    // return so that ours comes after it.
    for (int waited = 0; !keyModeApplied.load() && waited < 100; ++waited) sleepMilliseconds(1);
  }
  applySavedModes();
}

bool keyPending() {
  int fd = consoleDevice();
  if (fd < 0) return false;
  pollfd look{fd, POLLIN, 0};
  int ready;
  while ((ready = poll(&look, 1, 0)) < 0 && errno == EINTR) {
  }
  return ready > 0 && (look.revents & POLLIN) != 0;
}

void waitForKey() {
  int fd = consoleDevice();
  if (fd < 0) return;
  if (!enterKeyMode(fd)) return;  // modes unreadable, or the run is ending
  awaitInput(fd);
  restoreConsole();
}

// ---------------------------------------------------------------------------
// Record buffers

RecordBuffer* recordBuffer(std::int32_t unit) noexcept {
  OutputUnit* target = outputUnit(unit);
  if (target == nullptr) return nullptr;
  RecordBuffer& record = target->buffer;
  if (record.data == nullptr) {
    auto* data = static_cast<char*>(std::malloc(defaultRecordLength + spareForTerminator));
    if (data == nullptr) return nullptr;
    std::memset(data, ' ', defaultRecordLength + spareForTerminator);
    record = RecordBuffer{data, defaultRecordLength, 0, 0, false};
  }
  return &record;
}

void blankUsedPart(RecordBuffer& record) noexcept {
  // Everything beyond the high-water mark is blank already.
  std::memset(record.data, ' ', record.highWater);
}

bool growRecord(RecordBuffer& record, std::size_t length) noexcept {
  if (record.position > SIZE_MAX / 2 || length > SIZE_MAX / 2) return false;
  std::size_t needed = record.position + length;
  if (needed <= record.capacity) return true;
  std::size_t growth = std::max({needed - record.capacity, std::size_t{512}, record.capacity / 8});
  std::size_t capacity = record.capacity + growth;
  auto* data = static_cast<char*>(std::realloc(record.data, capacity + spareForTerminator));
  if (data == nullptr) return false;
  std::memset(data + record.capacity + spareForTerminator, ' ', growth);
  record.data = data;
  record.capacity = capacity;
  return true;
}

// A record of the unit's own buffer takes CR LF in place and goes out in one
// write; afterwards one blanking covers the record and its terminator.
Condition finishRecord(std::int32_t unit, RecordBuffer& record) noexcept {
  OutputUnit* target = outputUnit(unit);
  if (target == nullptr || &target->buffer != &record) {
    Condition outcome = putRecord(unit, record.data, record.highWater, record.noTerminator);
    beginRecord(record);
    return outcome;
  }
  const bool leaveOpen = record.noTerminator;
  std::size_t length = record.highWater;
  if (!leaveOpen) {
    std::memcpy(record.data + length, "\r\n", 2);  // the buffer keeps two spare bytes for it
    length += 2;
  }
  Condition outcome = writeOnUnit(*target, leaveOpen, [&](Sink sink) { return writeAll(sink, record.data, length); });
  std::memset(record.data, ' ', length);
  record.position = 0;
  record.highWater = 0;
  record.noTerminator = false;
  return outcome;
}

}  // namespace textio
