// Console input taken from bytes that a test (or the fuzz target) supplies.
#pragma once

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "textio/testing/console_input.h"
#include "textio/input.h"

namespace ulpxtest {

// Writes all of `bytes` to `fd`; false when the system refuses.
inline bool writeAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n <= 0) return false;
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
  return true;
}

// Reads what is left on `fd` up to its end.
inline std::string readRest(int fd) {
  std::string rest;
  char chunk[4096];
  ssize_t n;
  while ((n = ::read(fd, chunk, sizeof chunk)) > 0) rest.append(chunk, static_cast<std::size_t>(n));
  return rest;
}

// An unnamed temporary file that holds the console input; the console input
// unit reads it from its start.  A regular file is not a terminal, so the
// automatic mode reads it in blocks, setting its position back after each
// record.
class ConsoleFeed {
 public:
  ConsoleFeed() : file_(std::tmpfile()) {
    if (file_ == nullptr) std::abort();
  }
  explicit ConsoleFeed(std::string_view bytes,
                       textio::ConsoleReadMode mode = textio::ConsoleReadMode::automatic)
      : ConsoleFeed() {
    load(bytes, mode);
  }
  ~ConsoleFeed() {
    textio::resetConsoleInput();
    std::fclose(file_);
  }
  ConsoleFeed(const ConsoleFeed&) = delete;
  ConsoleFeed& operator=(const ConsoleFeed&) = delete;

  // Replaces the input with `bytes` and attaches the console input to it.
  void load(std::string_view bytes, textio::ConsoleReadMode mode = textio::ConsoleReadMode::automatic) {
    if (::ftruncate(fd(), 0) != 0 || ::lseek(fd(), 0, SEEK_SET) != 0 || !writeAll(fd(), bytes) ||
        ::lseek(fd(), 0, SEEK_SET) != 0)
      std::abort();
    textio::attachConsoleInput(fd(), mode);
  }

  // The bytes that the reads have not taken from the file.
  std::string rest() { return readRest(fd()); }

  int fd() const { return fileno(file_); }

 private:
  std::FILE* file_;
};

}  // namespace ulpxtest
