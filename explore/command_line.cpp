// The usage text, the version line and the usage error, answered before
// any I/O unit exists.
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
// A command line that is not understood, as GNU programs answer it.
constexpr int usageErrorStatus = 2;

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

// One usage line and where to look further.
constexpr const char* usageErrorText =
    "Usage: ulpexplore [-h | --help | -V | --version]\n"
    "Try 'ulpexplore --help'.\n";

bool isOneOf(const char* argument, const char* shortForm, const char* longForm) noexcept {
  return std::strcmp(argument, shortForm) == 0 || std::strcmp(argument, longForm) == 0;
}

const char* usageText() noexcept {
  return "Usage: ulpexplore\n"
         "       ulpexplore -h | --help | -V | --version\n"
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
         "Exit status: 0 normal end, a range end of 0, or Ctrl-C; 1 Ctrl-\\; 2 hang-up\n"
         "or an argument other than these options; 9, 29, 30, 42, 43 the results file\n"
         "could not be opened; 24 end of input; 38 a write failed; 39 a read failed;\n"
         "47 read-only results file; 59, 64 a range that is not three numbers; 41, 66,\n"
         "98 out of memory.\n"
         "\n"
         "The program takes no other arguments, reads no environment variables and\n"
         "has no configuration file.\n"
         "See ulpexplore(1): man ulpexplore\n";
}

const char* versionText() noexcept { return "ulpexplore " ULPX_VERSION "\n"; }

}  // namespace

int answerCommandLine(int argc, const char* const* argv) noexcept {
  if (argc < 2 || argv[1] == nullptr) return -1;
  const bool alone = argc == 2;
  if (alone && isOneOf(argv[1], "-h", "--help")) return writeToStandardOutput(usageText());
  if (alone && isOneOf(argv[1], "-V", "--version")) return writeToStandardOutput(versionText());
  // Nothing else is understood: the error stream says how to ask for help,
  // whether or not it can be written.
  std::fputs(usageErrorText, stderr);
  return usageErrorStatus;
}

}  // namespace explore
