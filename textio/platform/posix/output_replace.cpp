// The picture program's output on POSIX: stat and the chain of symbolic
// links, the target opened for writing, mkstemp beside it, fchown, fchmod,
// fsync, rename (or the copy into the target where its owner cannot be
// kept), and the signal handlers that unlink the temporary file before
// any deadly signal takes its course (and SIGXFSZ ignored, so that a
// file-size limit is an error).
#include "textio/platform/output_replace.h"

#include <cerrno>
#include <climits>
#include <csignal>
#include <cstring>
#include <new>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "textio/platform/posix/deadly_signals.h"

namespace textio::platform::output {

namespace {

// Links followed before a chain is taken as a loop, as the kernel counts.
constexpr int mostLinksFollowed = 40;

FileIdentity identityOf(const struct stat& st) {
  return {static_cast<std::uint64_t>(st.st_dev), static_cast<std::uint64_t>(st.st_ino), true};
}

// The folder part of a name, with its last '/', or "" for a bare name.
std::string folderOf(const std::string& name) {
  const std::size_t slash = name.rfind('/');
  return slash == std::string::npos ? std::string() : name.substr(0, slash + 1);
}

// The name a symbolic link points at, read relative to the link's folder.
ErrorCode linkTarget(const std::string& link, std::string& target) {
  std::vector<char> buffer(PATH_MAX + 1);
  const ssize_t length = readlink(link.c_str(), buffer.data(), buffer.size());
  if (length < 0) return errno;
  if (static_cast<std::size_t>(length) >= buffer.size()) return ENAMETOOLONG;
  const std::string pointed(buffer.data(), static_cast<std::size_t>(length));
  target = !pointed.empty() && pointed[0] == '/' ? pointed : folderOf(link) + pointed;
  return 0;
}

ErrorCode writeAll(int fd, std::string_view content) {
  while (!content.empty()) {
    const ssize_t written = write(fd, content.data(), content.size());
    if (written < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    content.remove_prefix(static_cast<std::size_t>(written));
  }
  return 0;
}

// ---- The temporary file, removed when a signal ends the process ----------

// The temporary file's name while it exists, for the handlers; a copy that
// lives until the process ends (never freed while a handler may read it).
volatile std::sig_atomic_t temporaryNamed = 0;
char* temporaryName = nullptr;

// The temporary file's own name in the target's folder, the same for every
// target: a name made of the target's would pass the folder's longest name
// (255 bytes) for a target of 249 or more.  mkostemp fills in the X's.
constexpr char temporaryPattern[] = ".ulpexplore-plot.XXXXXX";

extern "C" void removeTemporaryAndEnd(int signal) {
  if (temporaryNamed != 0) unlink(temporaryName);
  // The signal is blocked while its handler runs: raised again with the
  // default action, it ends the process once the handler returns, and
  // whoever waits for the process sees it die of that signal.
  struct sigaction byDefault {};
  byDefault.sa_handler = SIG_DFL;
  sigemptyset(&byDefault.sa_mask);
  sigaction(signal, &byDefault, nullptr);
  raise(signal);
}

// Blocks every deadly signal for a moment; restoreSignals puts back the mask
// that was there before.
sigset_t blockDeadlySignals() {
  const sigset_t deadly = posix::deadlySignalSet();
  sigset_t before;
  sigprocmask(SIG_BLOCK, &deadly, &before);
  return before;
}

void restoreSignals(const sigset_t& before) { sigprocmask(SIG_SETMASK, &before, nullptr); }

// Installs the handlers once, for every signal whose default ends the
// process, leaving a signal that whoever started us ignores ignored (as
// nohup leaves SIGHUP).  SIGXFSZ is ignored first: a write past the
// file-size limit then fails with EFBIG instead of ending the process, so
// that the program says so.
void installRemovalHandlers() {
  static bool installed = false;
  if (installed) return;
  installed = true;
  std::signal(SIGXFSZ, SIG_IGN);
  struct sigaction action {};
  action.sa_handler = removeTemporaryAndEnd;
  // One handler at a time: a second signal waits until the first is done.
  action.sa_mask = posix::deadlySignalSet();
  posix::forEachDeadlySignal([&](int number) {
    struct sigaction previous {};
    if (sigaction(number, nullptr, &previous) != 0 || previous.sa_handler == SIG_IGN) return;
    sigaction(number, &action, nullptr);
  });
}

// Creates the temporary file in `folder` and names it for the handlers;
// the signals wait while the name is not yet known to them.
ErrorCode createTemporary(const std::string& folder, int& fd) {
  installRemovalHandlers();
  std::string pattern = folder + temporaryPattern;
  const sigset_t before = blockDeadlySignals();
  fd = mkostemp(pattern.data(), O_CLOEXEC);
  const ErrorCode error = fd < 0 ? errno : 0;
  if (fd >= 0) {
    char* name = new (std::nothrow) char[pattern.size() + 1];
    if (name == nullptr) {
      unlink(pattern.c_str());
      close(fd);
      restoreSignals(before);
      return ENOMEM;
    }
    std::memcpy(name, pattern.c_str(), pattern.size() + 1);
    temporaryName = name;
    temporaryNamed = 1;
  }
  restoreSignals(before);
  return error;
}

void removeTemporary() {
  const sigset_t before = blockDeadlySignals();
  if (temporaryNamed != 0) unlink(temporaryName);
  temporaryNamed = 0;
  restoreSignals(before);
}

// 0666 less the umask, as open(2) gives a new file.
mode_t newFileMode() {
  const mode_t mask = umask(0);
  umask(mask);
  return 0666 & ~mask;
}

// Opens the existing file for writing, without cutting it and without
// waiting (a FIFO put in its place since it was looked at); the open is
// the test of whether the runner may write it.
ErrorCode openForWriting(const std::string& path, int& fd) {
  fd = open(path.c_str(), O_WRONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  return fd < 0 ? errno : 0;
}

void closeTarget(TemporaryFile& temporary) {
  if (temporary.target >= 0) close(static_cast<int>(temporary.target));
  temporary.target = -1;
}

// Gives the temporary file the target's owner and group.  `kept` is false
// where the system refuses (only root may give a file away, and a user
// only a group of their own): the picture then goes into the target.
ErrorCode keepOwner(int fd, const TemporaryFile& temporary, bool& kept) {
  kept = true;
  if (temporary.target < 0) return 0;
  struct stat st {};
  if (fstat(fd, &st) != 0) return errno;
  if (st.st_uid == temporary.owner && st.st_gid == temporary.group) return 0;
  if (fchown(fd, static_cast<uid_t>(temporary.owner), static_cast<gid_t>(temporary.group)) == 0) return 0;
  // EINVAL: an owner that this user namespace cannot name.
  if (errno != EPERM && errno != EINVAL) return errno;
  kept = false;
  return 0;
}

// Cuts the target to nothing and copies the finished temporary file into
// it, then puts it on the disk.
ErrorCode copyIntoTarget(int from, int target) {
  if (lseek(from, 0, SEEK_SET) != 0 || ftruncate(target, 0) != 0 || lseek(target, 0, SEEK_SET) != 0)
    return errno;
  std::vector<char> buffer(1 << 16);
  for (;;) {
    const ssize_t got = read(from, buffer.data(), buffer.size());
    if (got < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    if (got == 0) break;
    if (const ErrorCode error = writeAll(target, std::string_view(buffer.data(), static_cast<std::size_t>(got)));
        error != 0)
      return error;
  }
  if (fsync(target) != 0 && errno != EINVAL) return errno;
  return 0;
}

// Renames the temporary file over the target, with the signals held so
// that a handler never unlinks a name that is the target's by then.
ErrorCode renameOverTarget(const std::string& path) {
  const sigset_t before = blockDeadlySignals();
  ErrorCode error = 0;
  if (rename(temporaryName, path.c_str()) == 0) {
    temporaryNamed = 0;
  } else {
    error = errno;
  }
  restoreSignals(before);
  return error;
}

}  // namespace

ErrorCode inspectTarget(const std::string& name, OutputTarget& target) {
  target = OutputTarget{};
  target.path = name;
  for (int followed = 0;; ++followed) {
    struct stat st {};
    if (lstat(target.path.c_str(), &st) != 0) {
      if (errno != ENOENT) return errno;
      target.kind = TargetKind::missing;
      return 0;
    }
    if (S_ISLNK(st.st_mode)) {
      if (followed == mostLinksFollowed) return ELOOP;
      if (const ErrorCode error = linkTarget(target.path, target.path); error != 0) return error;
      continue;
    }
    target.identity = identityOf(st);
    target.mode = static_cast<std::uint32_t>(st.st_mode & 07777);
    target.kind = S_ISREG(st.st_mode)   ? TargetKind::regularFile
                  : S_ISDIR(st.st_mode) ? TargetKind::directory
                                        : TargetKind::other;
    return 0;
  }
}

ErrorCode identifyFile(const std::string& name, FileIdentity& identity) {
  struct stat st {};
  if (stat(name.c_str(), &st) != 0) return errno;
  identity = identityOf(st);
  return 0;
}

ErrorCode identifyStandardInput(FileIdentity& identity) {
  struct stat st {};
  if (fstat(STDIN_FILENO, &st) != 0) return errno;
  identity = identityOf(st);
  return 0;
}

ErrorCode checkWritable(const OutputTarget& target) {
  int fd = -1;
  if (const ErrorCode error = openForWriting(target.path, fd); error != 0) return error;
  close(fd);
  return 0;
}

ErrorCode createTemporaryBeside(const OutputTarget& target, TemporaryFile& temporary) {
  temporary.mode = static_cast<std::uint32_t>(newFileMode());
  if (target.kind == TargetKind::regularFile) {
    int fd = -1;
    if (const ErrorCode error = openForWriting(target.path, fd); error != 0) return error;
    temporary.target = fd;
    // What is kept is the opened file's, should it have changed since it
    // was looked at.
    struct stat st {};
    if (fstat(fd, &st) != 0) {
      const ErrorCode error = errno;
      closeTarget(temporary);
      return error;
    }
    temporary.mode = static_cast<std::uint32_t>(st.st_mode & 07777);
    temporary.owner = static_cast<std::uint32_t>(st.st_uid);
    temporary.group = static_cast<std::uint32_t>(st.st_gid);
  }
  int fd = -1;
  if (const ErrorCode error = createTemporary(folderOf(target.path), fd); error != 0) {
    closeTarget(temporary);
    return error;
  }
  temporary.handle = fd;
  return 0;
}

void discardTemporary(TemporaryFile& temporary) {
  if (temporary.handle >= 0) close(static_cast<int>(temporary.handle));
  temporary.handle = -1;
  closeTarget(temporary);
  removeTemporary();
}

ErrorCode writeTemporary(TemporaryFile& temporary, std::string_view content) {
  const ErrorCode error = writeAll(static_cast<int>(temporary.handle), content);
  if (error != 0) discardTemporary(temporary);
  return error;
}

ErrorCode putInPlace(TemporaryFile& temporary, const OutputTarget& target) {
  const int fd = static_cast<int>(temporary.handle);
  bool ownerKept = true;
  // The owner first: a change of owner clears the set-user-ID and
  // set-group-ID bits, which the mode then puts back.
  ErrorCode error = keepOwner(fd, temporary, ownerKept);
  if (error == 0 && ownerKept && fchmod(fd, static_cast<mode_t>(temporary.mode)) != 0) error = errno;
  // On the disk before the rename, so that a crash leaves the old file or
  // the whole new one.
  if (error == 0 && fsync(fd) != 0 && errno != EINVAL) error = errno;
  if (error == 0) {
    error = ownerKept ? renameOverTarget(target.path) : copyIntoTarget(fd, static_cast<int>(temporary.target));
  }
  if (close(fd) != 0 && error == 0 && errno != EINTR) error = errno;
  temporary.handle = -1;
  if (temporary.target >= 0 && close(static_cast<int>(temporary.target)) != 0 && error == 0 && errno != EINTR)
    error = errno;
  temporary.target = -1;
  removeTemporary();
  return error;
}

ErrorCode writeInto(const OutputTarget& target, std::string_view content) {
  const int fd = open(target.path.c_str(), O_WRONLY | O_CLOEXEC | O_NOCTTY);
  if (fd < 0) return errno;
  ErrorCode error = writeAll(fd, content);
  if (close(fd) != 0 && error == 0 && errno != EINTR) error = errno;
  return error;
}

ErrorCode writeStandardOutput(std::string_view content) { return writeAll(STDOUT_FILENO, content); }
ErrorCode writeStandardError(std::string_view content) { return writeAll(STDERR_FILENO, content); }

void readStandardInputAsBytes() {}

std::string errorText(ErrorCode error) { return std::strerror(error != 0 ? error : EIO); }

}  // namespace textio::platform::output
