// The picture program's output on POSIX: stat and the chain of symbolic
// links, mkstemp beside the target, fchmod, fsync, rename, and the signal
// handlers that unlink the temporary file before the signal takes its
// course (and SIGXFSZ ignored, so that a file-size limit is an error).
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

constexpr int endingSignals[] = {SIGINT, SIGTERM, SIGHUP};

extern "C" void removeTemporaryAndEnd(int signal) {
  if (temporaryNamed != 0) unlink(temporaryName);
  std::signal(signal, SIG_DFL);
  raise(signal);
}

void blockEndingSignals(bool block) {
  sigset_t set;
  sigemptyset(&set);
  for (int s : endingSignals) sigaddset(&set, s);
  sigprocmask(block ? SIG_BLOCK : SIG_UNBLOCK, &set, nullptr);
}

// Installs the handlers once, leaving a signal that whoever started us
// ignores ignored.  A write past the file-size limit then fails with EFBIG
// instead of ending the process with SIGXFSZ, so that the temporary file
// is removed.
void installRemovalHandlers() {
  static bool installed = false;
  if (installed) return;
  installed = true;
  std::signal(SIGXFSZ, SIG_IGN);
  for (int s : endingSignals) {
    struct sigaction previous {};
    sigaction(s, nullptr, &previous);
    if (previous.sa_handler == SIG_IGN) continue;
    struct sigaction action {};
    action.sa_handler = removeTemporaryAndEnd;
    sigemptyset(&action.sa_mask);
    sigaction(s, &action, nullptr);
  }
}

// Creates the temporary file beside `path` and names it for the handlers;
// the signals wait while the name is not yet known to them.
ErrorCode createTemporary(const std::string& path, int& fd) {
  installRemovalHandlers();
  std::string pattern = path + ".XXXXXX";
  blockEndingSignals(true);
  fd = mkostemp(pattern.data(), O_CLOEXEC);
  const ErrorCode error = fd < 0 ? errno : 0;
  if (fd >= 0) {
    char* name = new (std::nothrow) char[pattern.size() + 1];
    if (name == nullptr) {
      unlink(pattern.c_str());
      close(fd);
      blockEndingSignals(false);
      return ENOMEM;
    }
    std::memcpy(name, pattern.c_str(), pattern.size() + 1);
    temporaryName = name;
    temporaryNamed = 1;
  }
  blockEndingSignals(false);
  return error;
}

void removeTemporary() {
  blockEndingSignals(true);
  if (temporaryNamed != 0) unlink(temporaryName);
  temporaryNamed = 0;
  blockEndingSignals(false);
}

// 0666 less the umask, as open(2) gives a new file.
mode_t newFileMode() {
  const mode_t mask = umask(0);
  umask(mask);
  return 0666 & ~mask;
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

ErrorCode createTemporaryBeside(const OutputTarget& target, TemporaryFile& temporary) {
  int fd = -1;
  if (const ErrorCode error = createTemporary(target.path, fd); error != 0) return error;
  temporary.handle = fd;
  temporary.mode = target.kind == TargetKind::regularFile ? target.mode : static_cast<std::uint32_t>(newFileMode());
  return 0;
}

void discardTemporary(TemporaryFile& temporary) {
  if (temporary.handle >= 0) close(static_cast<int>(temporary.handle));
  temporary.handle = -1;
  removeTemporary();
}

ErrorCode writeTemporary(TemporaryFile& temporary, std::string_view content) {
  const ErrorCode error = writeAll(static_cast<int>(temporary.handle), content);
  if (error != 0) discardTemporary(temporary);
  return error;
}

ErrorCode putInPlace(TemporaryFile& temporary, const OutputTarget& target) {
  const int fd = static_cast<int>(temporary.handle);
  ErrorCode error = 0;
  if (fchmod(fd, static_cast<mode_t>(temporary.mode)) != 0) error = errno;
  // On the disk before the rename, so that a crash leaves the old file or
  // the whole new one.
  if (error == 0 && fsync(fd) != 0 && errno != EINVAL) error = errno;
  if (close(fd) != 0 && error == 0 && errno != EINTR) error = errno;
  temporary.handle = -1;
  if (error == 0) {
    blockEndingSignals(true);
    if (rename(temporaryName, target.path.c_str()) == 0) {
      temporaryNamed = 0;
    } else {
      error = errno;
    }
    blockEndingSignals(false);
  }
  if (error != 0) removeTemporary();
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
