// Temporary directories and whole-file reads and writes for the tests.
#include "tests/support/test_files.h"

#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

namespace testfiles {

TempDir::TempDir() {
  char pattern[] = "/tmp/ulpx-test-XXXXXX";
  // mkdtemp fills in the X's in place, so the pattern must be a writable array.
  if (mkdtemp(pattern) == nullptr) throw std::runtime_error("mkdtemp failed");
  path_ = pattern;
  // mkdtemp creates the directory with mode 0700; chmod, unlike mkdir, ignores the umask.
  chmod(path_.c_str(), 0777);
}

TempDir::~TempDir() {
  // With an error code remove_all reports failure without throwing, which would terminate the
  // program inside a destructor.
  std::error_code ignored;
  std::filesystem::remove_all(path_, ignored);
}

std::string readFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return "<missing>";
  std::ostringstream content;
  // An empty file sets failbit on `content` only, and the result is "".
  content << in.rdbuf();
  return content.str();
}

void writeFile(const std::string& path, std::string_view content) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  if (!out) throw std::runtime_error("cannot write " + path);
  out.write(content.data(), static_cast<std::streamsize>(content.size()));
}

// access follows symbolic links, so a dangling link counts as absent.
bool fileExists(const std::string& path) { return access(path.c_str(), F_OK) == 0; }

}  // namespace testfiles
