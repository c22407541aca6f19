// The usage text and version line, answered before any I/O unit exists.
#include "explore/command_line.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "textio/messages.h"

#ifndef ULPX_VERSION
#error "ULPX_VERSION is set by the build from the project's version"
#endif

namespace explore {

namespace {

// A write error is the same failure as in the dialogue, and gets its status.
constexpr int writeFailedStatus = textio::message::writeError;

int writeToStandardOutput(const char* text) noexcept {
  errno = 0;
  if (std::fputs(text, stdout) < 0 || std::fflush(stdout) != 0) {
    const int error = errno;
    std::fprintf(stderr, "ulpexplore: cannot write to standard output: %s\n",
                 error != 0 ? std::strerror(error) : "write failed");
    return writeFailedStatus;
  }
  return 0;
}

}  // namespace

const char* usageText() noexcept {
  return "Usage: ulpexplore\n"
         "       ulpexplore --help | --version\n"
         "\n"
         "Shows how single-precision (IEEE binary32) numbers are spaced and rounded.\n"
         "For every value of a range typed at the terminal, the results file gets the\n"
         "value's binary fraction, exponent and ULP, and what single addition does when\n"
         "a whole, a half and a quarter ULP are added.\n"
         "\n"
         "Dialogue:\n"
         "  Input file name (NO extension):        the results file is <name>.rez\n"
         "  Input xStart, xEnd (0=stop), xStep:    three numbers; an end of 0 stops\n"
         "  Another Range? (Y,y / char):           Y or y asks for another range\n"
         "The program then waits for a key press.\n"
         "\n"
         "The results file <name>.rez in the current directory is replaced by every\n"
         "run; its lines end with CR LF.  Every number is exact to the digits shown.\n"
         "\n"
         "Exit status: 0 normal end, a range end of 0, or Ctrl-C; 1 Ctrl-\\; 2 hang-up;\n"
         "9, 29, 30, 42, 43 the results file could not be opened; 24 end of input;\n"
         "38 a write failed; 39 a read failed; 47 read-only results file; 59, 64 a\n"
         "range that is not three numbers; 41, 66, 98 out of memory.\n"
         "\n"
         "The program takes no other arguments (any are ignored), reads no\n"
         "environment variables and has no configuration file.\n"
         "See ulpexplore(1): man ulpexplore\n";
}

const char* versionText() noexcept { return "ulpexplore " ULPX_VERSION "\n"; }

int answerCommandLine(int argc, const char* const* argv) noexcept {
  if (argc < 2 || argv[1] == nullptr) return -1;
  if (std::strcmp(argv[1], "--help") == 0) return writeToStandardOutput(usageText());
  if (std::strcmp(argv[1], "--version") == 0) return writeToStandardOutput(versionText());
  return -1;
}

}  // namespace explore
