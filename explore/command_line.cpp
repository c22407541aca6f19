// The usage text, the version line and the usage error, answered before
// any I/O unit exists, through the platform's standard streams.
#include "explore/command_line.h"

#include <cstring>
#include <string>

#include "layout/quoted_argument.h"
#include "textio/messages.h"
#include "textio/platform/platform.h"

#ifndef ULPX_VERSION
#error "ULPX_VERSION is set by the build from the project's version"
#endif

namespace explore {

namespace {

// A write error is the same failure as in the dialogue, and gets its status.
constexpr int writeFailedStatus = textio::message::writeError;
// A command line that is not understood, as GNU programs answer it.
constexpr int usageErrorStatus = 2;

namespace platform = textio::platform;

int writeToStandardOutput(const char* text) noexcept {
  const platform::ErrorCode error =
      platform::writeStream(platform::standardStream(platform::StandardStream::output), text, std::strlen(text));
  if (error == 0) return 0;
  const char* why = platform::errorText(error);
  const platform::Bytes pieces[] = {{"ulpexplore: cannot write to standard output: ", 45},
                                    {why != nullptr ? why : "write failed", std::strlen(why != nullptr ? why : "write failed")},
                                    {"\n", 1}};
  platform::writePieces(platform::standardStream(platform::StandardStream::error), pieces, 3);
  return writeFailedStatus;
}

// The one usage line, after the line that names what is wrong.
constexpr const char* usageLine = "Usage: ulpexplore [-h | --help | -V | --version]\n";

// "ulpexplore: <what> '<argument>'" and the usage line; an argument that
// would break the line or show other than typed is quoted with escapes.
int usageError(const char* what, const char* argument) noexcept {
  const std::string quoted = layout::quotedArgument(argument);
  const platform::Bytes pieces[] = {{"ulpexplore: ", 12},
                                    {what, std::strlen(what)},
                                    {" ", 1},
                                    {quoted.data(), quoted.size()},
                                    {"\n", 1},
                                    {usageLine, std::strlen(usageLine)}};
  platform::writePieces(platform::standardStream(platform::StandardStream::error), pieces, 6);
  return usageErrorStatus;
}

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
#ifdef _WIN32
         "See the manual page in ulpexplore.txt, beside ulpexplore.exe.\n";
#else
         "See ulpexplore(1): man ulpexplore\n";
#endif
}

const char* versionText() noexcept { return "ulpexplore " ULPX_VERSION "\n"; }

}  // namespace

int answerCommandLine(int argc, const char* const* argv) noexcept {
  // In order, as ulpexplore-plot reads its own: the first answer or fault
  // decides; -- ends the options, and no operand is taken.
  bool optionsEnded = false;
  for (int i = 1; i < argc && argv[i] != nullptr; ++i) {
    const char* argument = argv[i];
    const bool isOption = !optionsEnded && argument[0] == '-' && argument[1] != '\0';
    if (!isOption) return usageError("unexpected argument", argument);
    if (std::strcmp(argument, "--") == 0) {
      optionsEnded = true;
    } else if (isOneOf(argument, "-h", "--help")) {
      return writeToStandardOutput(usageText());
    } else if (isOneOf(argument, "-V", "--version")) {
      return writeToStandardOutput(versionText());
    } else {
      return usageError("unknown option", argument);
    }
  }
  return -1;
}

}  // namespace explore
