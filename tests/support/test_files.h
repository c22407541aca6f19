// Files for tests: a temporary directory of one's own and whole-file reads
// and writes.
#pragma once

#include <string>
#include <string_view>

namespace testfiles {

// A fresh directory under /tmp, open to every user (the permission tests
// run parts of themselves as an unprivileged user), removed with everything
// in it at the end.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const std::string& path() const { return path_; }
  std::string file(std::string_view name) const { return path_ + "/" + std::string(name); }
  std::string operator/(std::string_view name) const { return file(name); }

 private:
  std::string path_;
};

// The whole content of the file, or "<missing>" when it cannot be opened.
std::string readFile(const std::string& path);
void writeFile(const std::string& path, std::string_view content);
bool fileExists(const std::string& path);

}  // namespace testfiles
