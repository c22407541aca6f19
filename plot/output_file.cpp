// Whole-or-nothing output: a temporary file in the target's own folder
// (so that the rename stays within one file system), opened exclusively so
// that no existing file is ever written through.
#include "plot/output_file.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace plot {

namespace {

constexpr int temporaryNameAttempts = 100;

std::string errorText(int error) { return std::strerror(error != 0 ? error : EIO); }

// Writes and closes; false with errno's text in `problem` on any failure.
bool writeAndClose(std::FILE* file, std::string_view content, std::string& problem) {
  errno = 0;
  const bool written = std::fwrite(content.data(), 1, content.size(), file) == content.size() &&
                       std::fflush(file) == 0;
  const int writeError = errno;
  const bool closed = std::fclose(file) == 0;
  if (written && closed) return true;
  problem = errorText(written ? errno : writeError);
  return false;
}

}  // namespace

std::string replaceFile(const std::string& path, std::string_view content) {
  std::string temporary;
  std::FILE* file = nullptr;
  int openError = 0;
  for (int attempt = 0; attempt < temporaryNameAttempts && file == nullptr; ++attempt) {
    temporary = path + ".tmp" + std::to_string(attempt);
    errno = 0;
    // "x": fail when the name exists, rather than write through it.
    file = std::fopen(temporary.c_str(), "wbx");
    openError = errno;
    if (file == nullptr && openError != EEXIST) break;
  }
  if (file == nullptr) return "cannot create " + temporary + ": " + errorText(openError);
  std::string problem;
  if (!writeAndClose(file, content, problem)) {
    std::remove(temporary.c_str());
    return "cannot write " + temporary + ": " + problem;
  }
  errno = 0;
  if (std::rename(temporary.c_str(), path.c_str()) != 0) {
    const int error = errno;
    std::remove(temporary.c_str());
    return "cannot rename " + temporary + " to " + path + ": " + errorText(error);
  }
  return {};
}

std::string writeStandardOutput(std::string_view content) {
  errno = 0;
  if (std::fwrite(content.data(), 1, content.size(), stdout) == content.size() &&
      std::fflush(stdout) == 0)
    return {};
  return "cannot write to standard output: " + errorText(errno);
}

}  // namespace plot
