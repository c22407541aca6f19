// Helpers shared by the output tests: temporary directories, whole-file
// reads, and running a piece of code in a forked child (the units are
// process-wide state, so tests that need them fresh run there).
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "tests/support/test_files.h"
#include "textio/condition.h"

namespace outputtest {

using testfiles::TempDir;
using testfiles::readFile;
using testfiles::writeFile;

// A file of the directory with the content and mode 0444, in a directory
// that others may enter: what a non-root run sees as a read-only file.
std::string readOnlyFile(const TempDir& dir, std::string_view name, std::string_view content);

// The results file name as the driver passes it: 260 characters, the rest
// blanks.
std::string padded260(std::string_view name);

// "message" or "message/errno-name", e.g. "0", "47", "38/ENOSPC".
std::string describe(const textio::Condition& c);

struct ChildResult {
  int exitStatus = -1;   // the child's exit status, or 128 + signal
  std::string said;      // what the body returned (or wrote with tell())
  std::string console;   // what the child wrote on its standard output
};

// Runs body in a forked child whose standard output is a temporary file.
// The child ends with status 0 after the body, unless the body ends the
// process itself.  Text passed to tell() before that reaches `said` too.
ChildResult inChild(const std::function<std::string()>& body);
void tell(std::string_view text);

// Unit 1 connected once per process to a file of a temporary directory;
// captured() returns what a piece of code appended to it.
class ResultsCapture {
 public:
  // What body appended to the results file; `said` gets what body returned.
  static std::string captured(const std::function<std::string()>& body, std::string* said = nullptr);

 private:
  static const std::string& path();
};

// Drops root privileges to nobody (65534) in the calling process; false
// when that is not possible.
bool becomeNobody();

}  // namespace outputtest
