// Test support for the record layer: results files opened in forked children, conditions described as text.
#include "tests/support/output_testing.h"

#include "textio/units.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <stdexcept>

#include <fcntl.h>
#include <grp.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace outputtest {
namespace {

// Write end of the pipe to the parent, set by inChild() in the child after the fork. The parent's
// copy stays -1, so tell() does nothing there.
int tellFd = -1;

std::string errnoName(int error) {
  switch (error) {
    case 0: return "";
    case ENOSPC: return "ENOSPC";
    case EPIPE: return "EPIPE";
    case EBADF: return "EBADF";
    case EMFILE: return "EMFILE";
    case ENFILE: return "ENFILE";
    case EINVAL: return "EINVAL";
    case EIO: return "EIO";
    default: {
      const char* name = strerrorname_np(error);
      return name != nullptr ? name : std::to_string(error);
    }
  }
}

void writeAll(int fd, const char* data, std::size_t size) {
  while (size > 0) {
    ssize_t n = write(fd, data, size);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;
    data += n;
    size -= static_cast<std::size_t>(n);
  }
}

std::string readAll(int fd) {
  std::string text;
  char chunk[4096];
  for (;;) {
    ssize_t n = read(fd, chunk, sizeof chunk);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return text;
    text.append(chunk, static_cast<std::size_t>(n));
  }
}

}  // namespace


std::string readOnlyFile(const TempDir& dir, std::string_view name, std::string_view content) {
  chmod(dir.path().c_str(), 0755);
  std::string path = dir / name;
  writeFile(path, content);
  // The mode is set only after the content is written, since a non-root caller could not open a
  // 0444 file for writing.
  chmod(path.c_str(), 0444);
  return path;
}

std::string padded260(std::string_view name) {
  std::string text(name);
  // A name longer than 260 characters is cut to 260.
  text.resize(260, ' ');
  return text;
}

std::string describe(const textio::Condition& c) {
  std::string text = std::to_string(c.message);
  if (c.osError != 0) text += "/" + errnoName(c.osError);
  return text;
}

void tell(std::string_view text) {
  if (tellFd >= 0) writeAll(tellFd, text.data(), text.size());
}

// The parent reads the pipe to its end before it waits: a child that says more than the pipe holds
// would otherwise block in write() while the parent blocks in waitpid().
ChildResult inChild(const std::function<std::string()>& body) {
  TempDir scratch;
  std::string consolePath = scratch / "console";
  int channel[2];
  if (pipe(channel) != 0) throw std::runtime_error("pipe failed");
  pid_t child = fork();
  if (child < 0) throw std::runtime_error("fork failed");
  if (child == 0) {
    alarm(20);  // a child that hangs fails its test instead of the run
    close(channel[0]);
    tellFd = channel[1];
    int console = open(consolePath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    dup2(console, STDOUT_FILENO);
    close(console);
    std::string said = body();
    tell(said);
    // _exit() runs no destructors or exit handlers, so the child leaves `scratch` to the parent.
    // It flushes no stdio buffers either: what the body prints through stdio must be flushed to
    // reach `console`.
    _exit(0);
  }
  // readAll() sees the end only when every write end is closed, the parent's own included.
  close(channel[1]);
  ChildResult result;
  result.said = readAll(channel[0]);
  close(channel[0]);
  int status = 0;
  while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
  }
  // A child ended by the alarm gives 128 + 14 = 142.
  result.exitStatus = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  result.console = readFile(consolePath);
  return result;
}

const std::string& ResultsCapture::path() {
  static TempDir* dir = new TempDir;  // kept to the end of the process
  static const std::string name = [] {
    std::string file = *dir / "results.rez";
    if (textio::openResults(padded260(file)))
      throw std::runtime_error("cannot open " + file);
    return file;
  }();
  return name;
}

// path() opens the file on first use, before the size is taken, so whatever the open writes is not
// counted. With 120 bytes before and 150 after, the last 30 are returned.
std::string ResultsCapture::captured(const std::function<std::string()>& body, std::string* said) {
  std::size_t before = readFile(path()).size();
  std::string outcome = body();
  if (said != nullptr) *said = outcome;
  return readFile(path()).substr(before);
}

// The groups go first, because setuid() gives up the right to change them. A false result can
// leave the process partly switched.
bool becomeNobody() {
  return setgroups(0, nullptr) == 0 && setgid(65534) == 0 && setuid(65534) == 0 && geteuid() == 65534;
}

}  // namespace outputtest
