// The results file: its name rules, the open with its read-only fallbacks
// and lock, and the mapping of the system's refusals to message numbers.
#include <cstring>
#include <new>
#include <string>

#include "textio/units/open_refusal.h"
#include "textio/output_unit.h"
#include "textio/platform/platform.h"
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

void recordName(std::string_view openedName) {
  resultsFile.nameLength.store(0);
  if (openedName.empty()) return;
  std::string path = platform::fullPath(openedName);
  std::string_view shown = (!path.empty() && path.size() <= maxNameLength) ? std::string_view(path) : openedName;
  shown = shown.substr(0, maxNameLength);
  std::memcpy(resultsFile.name, shown.data(), shown.size());
  resultsFile.name[shown.size()] = '\0';
  resultsFile.nameLength.store(shown.size());
}

// Why the system refused the open, as a message number:
//   a directory of the path missing     29
//   access denied, read-only medium      9
//   a name that cannot name a results    43 (too long, invalid, a link loop,
//   file                                    or a directory: a directory would
//                                           otherwise pass the read-only
//                                           retry and fail later with a
//                                           misleading 47)
//   a device file without its device     42
//   anything else                        30 (too many open files, no space,
//                                           no memory, a busy file, ...)
// each with the system's error attached.
Condition openFailure(platform::ErrorCode error) noexcept { return units::unitOpenFailure(resultsUnit, error); }

bool isAccessRefusal(platform::ErrorCode error) noexcept {
  return platform::classifyOpenRefusal(error) == platform::OpenRefusal::accessDenied;
}

// Refusals after which the file is opened for reading only: no permission
// to write, a read-only medium, or another process holding the file.
bool readOnlyWillDo(platform::ErrorCode error) noexcept {
  return isAccessRefusal(error) || platform::classifyOpenRefusal(error) == platform::OpenRefusal::heldElsewhere;
}

// Only a regular file is cut after the first record (a device such as
// /dev/null or /dev/full, or a FIFO, cannot be cut, and need not be), and
// only a regular file is written at positions of the unit's own, from its
// start.
void connectResults(platform::Handle handle, bool readOnly) noexcept {
  const bool regular = platform::isRegularFile(handle);
  resultsFile.readOnly = readOnly;
  resultsFile.truncatePending = regular && !readOnly;
  resultsFile.positioned = regular && !readOnly;
  resultsFile.offset = 0;
  resultsFile.handle.store(handle);
}

void disconnectResults() noexcept {
  const platform::Handle old = resultsFile.handle.exchange(platform::noHandle);
  if (old != platform::noHandle) platform::closeHandle(old);
}

}  // namespace

// Each refusal carries the system's error, whose text the report shows
// first: "permission denied" alone does not tell a read-only medium from a
// missing right.
Condition units::unitOpenFailure(std::int32_t unit, platform::ErrorCode error) noexcept {
  switch (platform::classifyOpenRefusal(error)) {
    case platform::OpenRefusal::missingDirectory:
      return {message::fileNotFound, unit, error};
    case platform::OpenRefusal::accessDenied:
      return {message::permissionDenied, unit, error};
    case platform::OpenRefusal::badName:
      return {message::badFileName, unit, error};
    case platform::OpenRefusal::noDevice:
      return {message::noSuchDevice, unit, error};
    case platform::OpenRefusal::heldElsewhere:
    case platform::OpenRefusal::other:
      break;
  }
  return {message::openFailure, unit, error};
}

Condition units::openRefusal(platform::ErrorCode first, platform::ErrorCode retry) noexcept {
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

  platform::Handle handle = platform::noHandle;
  if (platform::ErrorCode refusal = platform::openForWriting(name.c_str(), handle)) {
    if (!readOnlyWillDo(refusal)) return units::openRefusal(refusal, 0);
    if (platform::ErrorCode retry = platform::openForReading(name.c_str(), handle)) return units::openRefusal(refusal, retry);
    connectResults(handle, true);
    return {};
  }
  // A file that another run is writing is left alone, as one that another
  // process holds: the unit keeps the handle it has but writes nothing
  // through it.  Opening the file again for reading would be a second
  // chance to fail, with a cause that is not the real one.
  connectResults(handle, platform::isRegularFile(handle) && !platform::holdForThisRun(handle));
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
