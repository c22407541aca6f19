// The results file: its name rules, the open with its read-only fallbacks
// and lock, and the mapping of the system's refusals to message numbers.
#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>
#include <new>
#include <string>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include "textio/open_refusal.h"
#include "textio/output_unit.h"
#include "textio/system_helpers.h"
#include "textio/units.h"

namespace textio {
namespace {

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
  resultsFile.nameLength.store(0);
  if (openedName.empty()) return;
  std::string path = absolutePath(openedName);
  std::string_view shown = (!path.empty() && path.size() <= maxNameLength) ? std::string_view(path) : openedName;
  shown = shown.substr(0, maxNameLength);
  std::memcpy(resultsFile.name, shown.data(), shown.size());
  resultsFile.name[shown.size()] = '\0';
  resultsFile.nameLength.store(shown.size());
}

// Why the system refused the open, as a message number:
//   ENOENT, ENOTDIR            29 a directory of the path does not exist
//   EACCES, EPERM, EROFS        9 access denied or read-only medium
//   ENAMETOOLONG, EINVAL,      43 the name cannot name a results file: too
//   ELOOP, EISDIR                 long, invalid, a symbolic-link loop, or a
//                                 directory (a directory would otherwise pass
//                                 the read-only retry and fail later with a
//                                 misleading 47)
//   ENXIO, ENODEV              42 a device file with no device behind it
//   anything else              30 with the errno attached (EMFILE, ENFILE,
//                                 ENOSPC, EDQUOT, ENOMEM, EIO, ETXTBSY, ...)
Condition openFailure(int error) noexcept {
  switch (error) {
    case ENOENT:
    case ENOTDIR:
      return {message::fileNotFound, resultsUnit, 0};
    case EACCES:
    case EPERM:
    case EROFS:
      return {message::permissionDenied, resultsUnit, 0};
    case ENAMETOOLONG:
    case EINVAL:
    case ELOOP:
    case EISDIR:
      return {message::badFileName, resultsUnit, 0};
    case ENXIO:
    case ENODEV:
      return {message::noSuchDevice, resultsUnit, 0};
    default:
      return {message::openFailure, resultsUnit, error};
  }
}

bool isAccessRefusal(int error) noexcept { return error == EACCES || error == EPERM || error == EROFS; }

// Refusals after which the file is opened for reading only: no permission
// to write, a read-only medium, or another process holding the file
// (ETXTBSY: a running executable; EBUSY: a device in exclusive use).
bool readOnlyWillDo(int error) noexcept { return isAccessRefusal(error) || error == ETXTBSY || error == EBUSY; }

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
  resultsFile.readOnly = readOnly;
  resultsFile.truncatePending = regular && !readOnly;
  resultsFile.positioned = regular && !readOnly;
  resultsFile.offset = 0;
  resultsFile.recordOpen = false;
  resultsFile.fd.store(fd);
}

void disconnectResults() noexcept {
  int old = resultsFile.fd.exchange(noDescriptor);
  if (old >= 0) close(old);
}

}  // namespace

Condition openRefusal(int first, int retry) noexcept {
  // The first refusal is the cause to report: a new file in a directory we
  // may not write is refused for access, and the retry's "no such file"
  // only says that the file was never there.  A retry refused for access
  // (a busy file that we may not read either) is 9 all the same.
  return openFailure(isAccessRefusal(retry) ? retry : first);
}

namespace {

Condition openNamedResults(std::string_view name260) {
  std::string name(trimmedName(name260));
  disconnectResults();
  // A NUL inside the name would silently cut it short for the system: the
  // name is refused, and reports show it up to the NUL.
  std::size_t nul = name.find('\0');
  recordName(std::string_view(name).substr(0, nul));
  if (name.empty() || nul != std::string::npos) return {message::badFileName, resultsUnit, 0};

  int fd = aboveStandardStreams(open(name.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOCTTY, 0666));
  if (fd < 0) {
    int refusal = errno;
    if (!readOnlyWillDo(refusal)) return openRefusal(refusal, 0);
    fd = openReadOnly(name.c_str());
    if (fd < 0) return openRefusal(refusal, errno);
    connectResults(fd, true);
    return {};
  }
  // A file that another run is writing is left alone, as one that another
  // process holds: the unit keeps the descriptor it has but writes nothing
  // through it.  Opening the file again for reading would be a second
  // chance to fail, with a cause that is not the real one.
  connectResults(fd, isRegularFile(fd) && !lockedForThisRun(fd));
  return {};
}

}  // namespace

// The name and its absolute path are the only memory the open takes; when
// even that cannot be had, the run ends with a report rather than an
// exception that nothing above would catch.
Condition openResults(std::string_view name260) {
  try {
    return openNamedResults(name260);
  } catch (const std::bad_alloc&) {
    return {message::insufficientMemory, resultsUnit, 0};
  }
}

}  // namespace textio
