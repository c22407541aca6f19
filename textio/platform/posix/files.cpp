// Files and streams on POSIX: the write loops, the positioned write and the
// end of file, the results file's open, hold, flush, close and full path,
// and the reads of console input.
#include <algorithm>
#include <cerrno>
#include <climits>

#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/uio.h>
#include <unistd.h>

#include "textio/platform/platform.h"
#include "textio/platform/posix/descriptors.h"

namespace textio::platform {

namespace posix {

ErrorCode openAboveStandardStreams(const char* path, int flags, Handle& handle) noexcept {
  const int fd = open(path, flags | O_CLOEXEC | O_NOCTTY, 0666);
  if (fd < 0) return errno;
  if (fd > STDERR_FILENO) {
    handle = fd;
    return 0;
  }
  const int moved = fcntl(fd, F_DUPFD_CLOEXEC, STDERR_FILENO + 1);
  const ErrorCode error = moved < 0 ? errno : 0;
  close(fd);
  if (error == 0) handle = moved;
  return error;
}

}  // namespace posix

namespace {

using posix::descriptor;

// One write(2), or pwrite(2) at *offset: the count written, or -errno.
long writeOnce(int fd, const char* bytes, std::size_t length, const std::int64_t* offset) noexcept {
  const ssize_t result =
      offset != nullptr ? pwrite(fd, bytes, length, static_cast<off_t>(*offset)) : write(fd, bytes, length);
  return result < 0 ? -errno : result;
}

// What follows a failed call: 0 when it is to be made again (it was
// interrupted, or the descriptor, set non-blocking by someone, can take
// bytes now), otherwise the error that ends the write.
[[gnu::noinline]] ErrorCode retryOrFail(int fd, ErrorCode error) noexcept {
  if (error == EINTR) return 0;
  if (error != EAGAIN && error != EWOULDBLOCK) return error;
  pollfd want{fd, POLLOUT, 0};
  while (poll(&want, 1, -1) < 0) {
    if (errno != EINTR) return errno;
  }
  return 0;
}

// Every byte written, at *offset (advanced) when it is set.  A call, also
// where writeAt is in line: it is the loop of the rare cases.
[[gnu::noinline]] ErrorCode writeEveryByte(int fd, const char* bytes, std::size_t length, std::int64_t* offset) noexcept {
  while (length > 0) {
    const long written = writeOnce(fd, bytes, length, offset);
    if (written < 0) {
      if (ErrorCode error = retryOrFail(fd, static_cast<ErrorCode>(-written))) return error;
      continue;
    }
    if (written == 0) return EIO;  // no progress on a non-empty write
    bytes += written;
    length -= static_cast<std::size_t>(written);
    if (offset != nullptr) *offset += written;
  }
  return 0;
}

// Drops the pieces that are done; false when none is left.
bool skipWritten(iovec*& pieces, int& count, std::size_t written) noexcept {
  while (count > 0 && written >= pieces->iov_len) {
    written -= pieces->iov_len;
    ++pieces;
    --count;
  }
  if (count > 0) {
    pieces->iov_base = static_cast<char*>(pieces->iov_base) + written;
    pieces->iov_len -= written;
  }
  return count > 0;
}

// Every byte of the pieces, with one writev(2) normally.
ErrorCode writeVector(int fd, iovec* pieces, int count) noexcept {
  if (!skipWritten(pieces, count, 0)) return 0;
  for (;;) {
    const ssize_t written = writev(fd, pieces, count);
    if (written < 0) {
      if (ErrorCode error = retryOrFail(fd, errno)) return error;
      continue;
    }
    if (written == 0) return EIO;
    if (!skipWritten(pieces, count, static_cast<std::size_t>(written))) return 0;
  }
}

}  // namespace

ErrorCode writeStream(Handle handle, const char* bytes, std::size_t length) noexcept {
  return writeEveryByte(descriptor(handle), bytes, length, nullptr);
}

ErrorCode writePieces(Handle handle, const Bytes* pieces, int count) noexcept {
  // Reports and status lines have a few pieces; more go in groups.
  constexpr int group = 8;
  for (int first = 0; first < count; first += group) {
    iovec vector[group];
    const int inGroup = std::min(group, count - first);
    for (int i = 0; i < inGroup; ++i)
      vector[i] = iovec{const_cast<char*>(pieces[first + i].data), pieces[first + i].length};
    if (ErrorCode error = writeVector(descriptor(handle), vector, inGroup)) return error;
  }
  return 0;
}

ErrorCode writeAt(Handle handle, const char* bytes, std::size_t length, std::int64_t offset) noexcept {
  // The usual record goes whole in one call; the loop takes the rest of a
  // short write, and makes an interrupted or failed call again to see it
  // through or to have its error.
  const ssize_t written = pwrite(descriptor(handle), bytes, length, static_cast<off_t>(offset));
  if (written >= 0 && static_cast<std::size_t>(written) == length) return 0;
  const std::size_t done = written > 0 ? static_cast<std::size_t>(written) : 0;
  offset += static_cast<std::int64_t>(done);
  return writeEveryByte(descriptor(handle), bytes + done, length - done, &offset);
}

[[gnu::noinline]] ErrorCode setEndOfFile(Handle handle, std::int64_t size) noexcept {
  while (ftruncate(descriptor(handle), static_cast<off_t>(size)) != 0) {
    if (errno != EINTR) return errno;
  }
  return 0;
}

namespace {

bool isFifo(const char* name) noexcept {
  struct stat status {};
  return stat(name, &status) == 0 && S_ISFIFO(status.st_mode);
}

}  // namespace

ErrorCode openForWriting(const char* name, Handle& handle) noexcept {
  // A FIFO is written as the shell's `>` writes it.  Opened for reading
  // too, it would wait for nobody, be its own reader (a reader that leaves
  // would go unnoticed) and block for good once the pipe is full.  Opened
  // for writing alone, the open waits for a reader; the console control
  // events end that wait as any other (their thread ends the run).
  if (isFifo(name)) {
    ErrorCode error;
    while ((error = posix::openAboveStandardStreams(name, O_WRONLY, handle)) == EINTR) {
    }
    return error;
  }
  return posix::openAboveStandardStreams(name, O_RDWR | O_CREAT, handle);
}

ErrorCode openForReading(const char* name, Handle& handle) noexcept {
  // Non-blocking, so that a FIFO the run may not write is not waited on
  // for a writer; nothing is ever read through the handle.
  return posix::openAboveStandardStreams(name, O_RDONLY | O_NONBLOCK, handle);
}

ErrorCode flushToStorage(Handle handle) noexcept {
  while (fsync(descriptor(handle)) != 0) {
    if (errno != EINTR) return errno;
  }
  return 0;
}

ErrorCode closeHandle(Handle handle) noexcept {
  // Linux frees the descriptor even when close is interrupted, so EINTR is
  // not made again (the number may already be another file's); the bytes
  // were flushed before, where it matters.
  if (close(descriptor(handle)) == 0 || errno == EINTR) return 0;
  return errno;
}

bool isRegularFile(Handle handle) noexcept {
  struct stat status {};
  return fstat(descriptor(handle), &status) == 0 && S_ISREG(status.st_mode);
}

bool holdForThisRun(Handle handle) noexcept {
  // An exclusive advisory lock; a file system without locks (ENOLCK) is
  // used unlocked.
  while (flock(descriptor(handle), LOCK_EX | LOCK_NB) != 0) {
    if (errno == EINTR) continue;
    return errno != EWOULDBLOCK;
  }
  return true;
}

std::string fullPath(std::string_view name) {
  // ".." is kept: without looking at the file system it cannot be resolved
  // soundly.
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

OpenRefusal classifyOpenRefusal(ErrorCode error) noexcept {
  switch (error) {
    case ENOENT:
    case ENOTDIR:
      return OpenRefusal::missingDirectory;
    case EACCES:
    case EPERM:
    case EROFS:
      return OpenRefusal::accessDenied;
    case ENAMETOOLONG:
    case EINVAL:
    case ELOOP:
    case EISDIR:
      return OpenRefusal::badName;
    case ENXIO:
    case ENODEV:
      return OpenRefusal::noDevice;
    case ETXTBSY:  // a running executable
    case EBUSY:    // a device in exclusive use
      return OpenRefusal::heldElsewhere;
    default:
      return OpenRefusal::other;
  }
}

InputKind inputKind(Handle handle) noexcept {
  if (isTerminal(handle)) return InputKind::terminal;
  return isRegularFile(handle) ? InputKind::regularFile : InputKind::other;
}

ErrorCode readSome(Handle handle, char* into, std::size_t room, std::size_t& got) noexcept {
  const int fd = descriptor(handle);
  for (;;) {
    const ssize_t count = read(fd, into, room);
    if (count >= 0) {
      got = static_cast<std::size_t>(count);
      return 0;
    }
    if (errno == EINTR) continue;
    if (errno != EAGAIN && errno != EWOULDBLOCK) return errno;
    // A descriptor left non-blocking by whoever started us: wait for input
    // as a blocking read would.
    pollfd watch{fd, POLLIN, 0};
    while (poll(&watch, 1, -1) < 0) {
      if (errno != EINTR) return errno;
    }
  }
}

bool errorEndsInput(ErrorCode error) noexcept { return error == EPIPE; }

ErrorCode stepBack(Handle handle, std::size_t bytes) noexcept {
  return lseek(descriptor(handle), -static_cast<off_t>(bytes), SEEK_CUR) < 0 ? errno : 0;
}

}  // namespace textio::platform
