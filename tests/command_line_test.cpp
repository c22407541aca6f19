// The program's command-line answers (--help, --version) and that any other
// argument leaves the dialogue as it is.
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
  testfiles::TempDir dir;
  const RunResult o = run(dir.path(), {"--version"}, "");
  EXPECT_EQ(status(o), 0);
  EXPECT_EQ(o.out, "ulpexplore " ULPX_EXPECTED_VERSION "\n");
  EXPECT_EQ(o.err, "");
}

TEST(CommandLine, HelpNamesTheDialogueFileStatusesAndManualPage) {
  testfiles::TempDir dir;
  const RunResult o = run(dir.path(), {"--help"}, "");
  EXPECT_EQ(status(o), 0);
  EXPECT_EQ(o.err, "");
  for (const char* part : {"Usage: ulpexplore", "Input file name (NO extension):",
                           "Input xStart, xEnd (0=stop), xStep:", "Another Range? (Y,y / char):",
                           "<name>.rez", "Exit status: 0", "47 read-only results file",
                           "man ulpexplore"}) {
    EXPECT_NE(o.out.find(part), std::string::npos) << part;
  }
  // Nothing of the dialogue happened: the text starts at once, and the
  // empty input did not end a prompt with end of file.
  EXPECT_EQ(o.out.rfind("Usage: ulpexplore\n", 0), 0u);
}

TEST(CommandLine, AnswerThatCannotBeWrittenIsAFailure) {
  if (access("/dev/full", W_OK) != 0) GTEST_SKIP() << "no writable /dev/full here";
  testfiles::TempDir dir;
  for (const char* option : {"--help", "--version"}) {
    const RunResult o = run(dir.path(), {option}, "", "/dev/full");
    EXPECT_EQ(status(o), 38) << option;
    EXPECT_NE(o.err.find("No space left on device"), std::string::npos) << option << ": " << o.err;
  }
}

// Only a first argument of --help or --version is answered; anything else,
// and either of them later on the line, runs the dialogue as without
// arguments.
TEST(CommandLine, OtherArgumentsAreIgnored) {
  for (std::vector<std::string> arguments : std::vector<std::vector<std::string>>{
           {"-h"}, {"--verbose", "x.rez"}, {"run", "--help"}, {"--HELP"}}) {
    testfiles::TempDir dir;
    const RunResult o = run(dir.path(), arguments, "t\n1 0 1\n");
    EXPECT_EQ(status(o), 0) << arguments[0];
    EXPECT_EQ(o.out, "Input file name (NO extension):  Input xStart, xEnd (0=stop), xStep: ")
        << arguments[0];
    EXPECT_TRUE(testfiles::fileExists(dir / "t.rez")) << arguments[0];
  }
}

}  // namespace
