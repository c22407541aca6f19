// The program's command-line answers (-h/--help, -V/--version), and the
// usage error that any other argument gets before the dialogue starts.
#include <unistd.h>

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/support/program_harness.h"

namespace {

using program::RunOptions;
using program::RunResult;

// Runs the program in `dir` with the arguments and `input` on standard
// input; standard output is captured, or goes to `outputPath`.
RunResult run(const std::string& dir, std::vector<std::string> arguments, const std::string& input,
              const std::string& outputPath = {}) {
  RunOptions options;
  options.arguments = std::move(arguments);
  options.outputPath = outputPath;
  return program::runProgram(dir, input, options);
}

// The exit status, -1 when the program did not exit by itself.
int status(const RunResult& r) { return r.exited ? r.exitCode : -1; }

TEST(CommandLine, VersionIsTheProjectVersion) {
  for (const char* option : {"--version", "-V"}) {
    testfiles::TempDir dir;
    const RunResult o = run(dir.path(), {option}, "");
    EXPECT_EQ(status(o), 0) << option;
    EXPECT_EQ(o.out, "ulpexplore " ULPX_EXPECTED_VERSION "\n") << option;
    EXPECT_EQ(o.err, "") << option;
  }
}

TEST(CommandLine, HelpNamesTheDialogueFileStatusesAndManualPage) {
  for (const char* option : {"--help", "-h"}) {
    testfiles::TempDir dir;
    const RunResult o = run(dir.path(), {option}, "");
    EXPECT_EQ(status(o), 0) << option;
    EXPECT_EQ(o.err, "") << option;
    for (const char* part : {"Usage: ulpexplore", "-h | --help | -V | --version",
                             "Input file name (NO extension):", "Input xStart, xEnd (0=stop), xStep:",
                             "Another Range? (Y,y / char):", "<name>.rez", "Exit status: 0",
                             "2 hang-up\nor an argument other than these options", "47 read-only results file",
                             "man ulpexplore"}) {
      EXPECT_NE(o.out.find(part), std::string::npos) << option << ": " << part;
    }
    // Nothing of the dialogue happened: the text starts at once, and the
    // empty input did not end a prompt with end of file.
    EXPECT_EQ(o.out.rfind("Usage: ulpexplore\n", 0), 0u) << option;
  }
}

TEST(CommandLine, AnswerThatCannotBeWrittenIsAFailure) {
  if (access("/dev/full", W_OK) != 0) GTEST_SKIP() << "no writable /dev/full here";
  testfiles::TempDir dir;
  for (const char* option : {"--help", "-h", "--version", "-V"}) {
    const RunResult o = run(dir.path(), {option}, "", "/dev/full");
    EXPECT_EQ(status(o), 38) << option;
    EXPECT_NE(o.err.find("No space left on device"), std::string::npos) << option << ": " << o.err;
  }
}

// Anything but no arguments or one of the four options is refused at once:
// one usage line and the pointer to --help on the error stream, status 2,
// nothing on standard output, no input read and no results file made.
TEST(CommandLine, AnyOtherArgumentsAreAUsageError) {
  const std::string usageError =
      "Usage: ulpexplore [-h | --help | -V | --version]\n"
      "Try 'ulpexplore --help'.\n";
  for (const std::vector<std::string>& arguments : std::vector<std::vector<std::string>>{
           {"--bogus"}, {"-x"}, {"--HELP"}, {"-H"}, {"-v"}, {"-hV"}, {"--help=1"}, {"--"}, {""},
           {"t"}, {"--verbose", "x.rez"}, {"run", "--help"}, {"--help", "extra"}, {"-V", "-V"}}) {
    const std::string shown = arguments[0] + (arguments.size() > 1 ? " " + arguments[1] : "");
    testfiles::TempDir dir;
    const RunResult o = run(dir.path(), arguments, "t\n1 2 1\nn\n");
    EXPECT_EQ(status(o), 2) << shown;
    EXPECT_EQ(o.err, usageError) << shown;
    EXPECT_EQ(o.out, "") << shown;
    EXPECT_FALSE(testfiles::fileExists(dir / "t.rez")) << shown;
  }
}

// Without arguments the dialogue runs as it always has.
TEST(CommandLine, NoArgumentsRunTheDialogue) {
  testfiles::TempDir dir;
  const RunResult o = run(dir.path(), {}, "t\n1 0 1\n");
  EXPECT_EQ(status(o), 0);
  EXPECT_EQ(o.out, "Input file name (NO extension):  Input xStart, xEnd (0=stop), xStep: ");
  EXPECT_EQ(o.err, "");
  EXPECT_TRUE(testfiles::fileExists(dir / "t.rez"));
}

}  // namespace
