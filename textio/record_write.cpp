// The write path: every record's way from its buffer to the operating
// system (putRecord, finishRecord), with the write loops, the positioned
// write of a results file and the truncation after its first record.
#include "textio/record_write.h"

#include <cerrno>
#include <cstring>

#include <poll.h>
#include <sys/syscall.h>
#include <unistd.h>

#include "textio/output_unit.h"
#include "textio/run_end.h"
#include "textio/units.h"

namespace textio {
namespace {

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

#if defined(__x86_64__) && defined(__linux__)
// A system call with four arguments made here, in line: the libc entry
// point would add a call and the shuffle of six argument registers to each
// record.  Returns what the kernel returns: a count, or -errno.
long systemCall4(long number, long a, long b, long c, long d) noexcept {
  long result;
  register long fourth __asm__("r10") = d;
  __asm__ volatile("syscall"
                   : "=a"(result)
                   : "0"(number), "D"(a), "S"(b), "d"(c), "r"(fourth)
                   : "rcx", "r11", "memory");
  return result;
}
#else
long systemCall4(long number, long a, long b, long c, long d) noexcept {
  const long result = syscall(number, a, b, c, d);
  return result < 0 ? -errno : result;
}
#endif

// write(2) without the bookkeeping of a cancellation point (two calls into
// the threads library around every write, a good part of a record's user
// time): no thread of this program is ever cancelled.  (POSIX has no write
// that is not a cancellation point.)  Returns the count written or -errno.
long rawWrite(Sink sink, const char* bytes, std::size_t length) noexcept {
  const auto address = reinterpret_cast<long>(bytes);
  const auto count = static_cast<long>(length);
  if (sink.offset != nullptr) {
#if defined(__LP64__)
    // A 64-bit system passes the position as one argument.
    return systemCall4(SYS_pwrite64, sink.fd, address, count, *sink.offset);
#else
    const ssize_t result = pwrite(sink.fd, bytes, length, *sink.offset);
    return result < 0 ? -errno : result;
#endif
  }
  return systemCall4(SYS_write, sink.fd, address, count, 0);
}

// The result of rawWrite as write(2) gives it: -1 with errno on failure.
ssize_t asWriteResult(long result) noexcept {
  if (result >= 0) return result;
  errno = static_cast<int>(-result);
  return -1;
}

ssize_t writeSystemCall(Sink sink, const char* bytes, std::size_t length) noexcept {
  return asWriteResult(rawWrite(sink, bytes, length));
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
  if (fd < 0) return {message::writeError, unit.number, EBADF};  // not connected, or closed
  if (unit.readOnly) return {message::writeToReadOnlyFile, unit.number, 0};
  const Sink sink{fd, unit.positioned ? &unit.offset : nullptr};
  if (int failure = write(sink)) return {message::writeError, unit.number, failure};
  if (unit.truncatePending) {
    unit.truncatePending = false;
    if (int failure = truncateAfterFirstRecord(sink)) return {message::writeError, unit.number, failure};
  }
  unit.recordOpen = leaveOpen;
  return {};
}

// Another thread ends the run: the announced write is withdrawn, and this
// thread waits for the end.
[[noreturn]] void leaveTheEndToTheOtherThread(OutputUnit& unit) noexcept {
  unit.writing.store(false, std::memory_order_release);
  parkForGood();
}

// Every record's way to the system.  The write is announced before the
// end-of-run claim is looked at; closeAllUnits claims the end before it
// looks at this one, so one of the two sees the other (both are
// sequentially consistent).  Withdrawing the announcement needs only to
// come after the write: a release store.
template <typename Write>
Condition writeOnUnit(OutputUnit& unit, bool leaveOpen, Write write) noexcept {
  unit.writing.store(true);
  if (anotherThreadEndsTheRun()) leaveTheEndToTheOtherThread(unit);
  Condition outcome = writeOnConnectedUnit(unit, leaveOpen, write);
  unit.writing.store(false, std::memory_order_release);
  return outcome;
}

}  // namespace

Condition putRecord(std::int32_t unit, const char* chars, std::size_t length, bool leaveOpen) {
  OutputUnit* target = outputUnit(unit);
  if (target == nullptr) return {message::writeError, unit, EBADF};
  return writeOnUnit(*target, leaveOpen,
                     [&](Sink sink) { return writeRecord(*target, sink, chars, length, leaveOpen); });
}

namespace {

// After the write: the announcement withdrawn, the record and its
// terminator blanked in one go, the next record begun.
inline void endOwnRecord(OutputUnit& unit, std::size_t length) noexcept {
  unit.writing.store(false, std::memory_order_release);
  RecordBuffer& record = unit.buffer;
  blankFirst(record, length);
  record.position = 0;
  record.highWater = 0;
  record.noTerminator = false;
}

// The ways of a record that are not the usual one (below): the end of the
// run claimed, the unit not connected or read-only, the truncation after
// the first record, an empty or a long record.  Out of line and reached by
// a tail call, so that the usual way needs no registers saved.
[[gnu::cold, gnu::noinline]] Condition finishOwnRecordSlowly(OutputUnit& unit, std::size_t length,
                                                             bool leaveOpen) noexcept {
  if (anotherThreadEndsTheRun()) leaveTheEndToTheOtherThread(unit);
  const char* bytes = unit.buffer.data;
  const Condition outcome =
      writeOnConnectedUnit(unit, leaveOpen, [&](Sink sink) { return writeAll(sink, bytes, length); });
  endOwnRecord(unit, length);
  return outcome;
}

// A record that the system did not take whole with its first call, whose
// result (a count or -errno) is `written`.
[[gnu::cold, gnu::noinline]] Condition finishPartlyWrittenRecord(OutputUnit& unit, Sink sink, std::size_t length,
                                                                 long written, bool leaveOpen) noexcept {
  Condition outcome;
  if (int failure = finishWriting(sink, unit.buffer.data, length, asWriteResult(written))) {
    outcome = {message::writeError, unit.number, failure};
  } else {
    unit.recordOpen = leaveOpen;
  }
  endOwnRecord(unit, length);
  return outcome;
}

}  // namespace

Condition finishOwnRecord(OutputUnit& unit) noexcept {
  RecordBuffer& record = unit.buffer;
  ULPX_ASSERT(record.highWater <= record.capacity, "the record leaves the spare bytes free for CR LF");
  const bool leaveOpen = record.noTerminator;
  std::size_t length = record.highWater;
  if (!leaveOpen) {
    static_assert(spareForTerminator == 2, "CR LF goes into the spare bytes");
    std::memcpy(record.data + length, "\r\n", 2);
    length += 2;
  }
  // Announced before the end-of-run claim is looked at, as in writeOnUnit.
  unit.writing.store(true);
  // The usual record, which every check of the general way would pass.
  const bool usual = !runEndClaimed() && !unit.readOnly && !unit.truncatePending && length != 0 &&
                     length <= 2 * shortRecordBytes;
  const int fd = unit.fd.load();
  if (!usual || fd < 0) return finishOwnRecordSlowly(unit, length, leaveOpen);
  const Sink sink{fd, unit.positioned ? &unit.offset : nullptr};
  const long written = rawWrite(sink, record.data, length);
  if (written != static_cast<long>(length)) return finishPartlyWrittenRecord(unit, sink, length, written, leaveOpen);
  advancePosition(sink, length);
  unit.recordOpen = leaveOpen;
  endOwnRecord(unit, length);
  return {};
}

Condition finishRecord(std::int32_t unit, RecordBuffer& record) noexcept {
  OutputUnit* target = outputUnit(unit);
  if (target != nullptr && &target->buffer == &record) return finishOwnRecord(*target);
  Condition outcome = putRecord(unit, record.data, record.highWater, record.noTerminator);
  beginRecord(record);
  return outcome;
}

int writeWhole(int fd, iovec* pieces, int count) noexcept {
  return writeFully(Sink{fd, nullptr}, pieces, count);
}

}  // namespace textio
