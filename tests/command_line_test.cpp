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

// The arguments read in order, as ulpexplore-plot reads its own: the first
// answer or fault decides.  A fault is one line naming the argument, then
// the usage line, on the error stream, status 2, nothing on standard
// output, no input read and no results file made.
TEST(CommandLine, ArgumentsAreAnsweredOrRefusedInOrder) {
  const std::string usage = "Usage: ulpexplore [-h | --help | -V | --version]\n";
  const std::string version = "ulpexplore " ULPX_EXPECTED_VERSION "\n";
  struct Row {
    std::vector<std::string> arguments;
    int status;
    std::string outStart, err;
  };
  const Row rows[] = {
      {{"--bogus"}, 2, "", "ulpexplore: unknown option '--bogus'\n" + usage},
      {{"-x"}, 2, "", "ulpexplore: unknown option '-x'\n" + usage},
      {{"--HELP"}, 2, "", "ulpexplore: unknown option '--HELP'\n" + usage},
      {{"-H"}, 2, "", "ulpexplore: unknown option '-H'\n" + usage},
      {{"-v"}, 2, "", "ulpexplore: unknown option '-v'\n" + usage},
      {{"-hV"}, 2, "", "ulpexplore: unknown option '-hV'\n" + usage},
      {{"--help=1"}, 2, "", "ulpexplore: unknown option '--help=1'\n" + usage},
      {{""}, 2, "", "ulpexplore: unexpected argument ''\n" + usage},
      {{"-"}, 2, "", "ulpexplore: unexpected argument '-'\n" + usage},
      {{"t"}, 2, "", "ulpexplore: unexpected argument 't'\n" + usage},
      {{"--verbose", "x.rez"}, 2, "", "ulpexplore: unknown option '--verbose'\n" + usage},
      {{"run", "--help"}, 2, "", "ulpexplore: unexpected argument 'run'\n" + usage},
      {{"--", "--help"}, 2, "", "ulpexplore: unexpected argument '--help'\n" + usage},
      {{"--help", "extra"}, 0, "Usage: ulpexplore\n", ""},
      {{"-V", "-V"}, 0, version, ""},
      {{"-V", "--bogus"}, 0, version, ""},
  };
  for (const Row& row : rows) {
    std::string shown;
    for (const std::string& a : row.arguments) shown += "'" + a + "' ";
    testfiles::TempDir dir;
    const RunResult o = run(dir.path(), row.arguments, "t\n1 2 1\nn\n");
    EXPECT_EQ(status(o), row.status) << shown;
    EXPECT_EQ(o.err, row.err) << shown;
    EXPECT_EQ(o.out.substr(0, row.outStart.size()), row.outStart) << shown;
    if (row.outStart.empty()) {
      EXPECT_EQ(o.out, "") << shown;
    }
    EXPECT_FALSE(testfiles::fileExists(dir / "t.rez")) << shown;
  }
}

// The fault names the argument on one line: an argument with a line end,
// another control character or a byte that is no part of a UTF-8
// character is quoted in the shell's $'...' form, which a shell reads back
// as the same argument; a printable one (UTF-8 letters too) stays in plain
// quotes.
TEST(CommandLine, UnprintableArgumentIsQuotedOnOneLine) {
  const std::string usage = "Usage: ulpexplore [-h | --help | -V | --version]\n";
  struct Row {
    std::string argument;
    std::string named;  // as the fault line names it
  };
  const Row rows[] = {
      {"a\nb", "unexpected argument $'a\\nb'"},
      {"-\n", "unknown option $'-\\n'"},
      {"tab\there", "unexpected argument $'tab\\there'"},
      {"\r\x1b[2J", "unexpected argument $'\\r\\033[2J'"},
      {"bad\xff\xc3", "unexpected argument $'bad\\377\\303'"},
      {"\xc2\x85", "unexpected argument $'\\302\\205'"},  // U+0085, a C1 control
      {"it's\\\x7f", "unexpected argument $'it\\'s\\\\\\177'"},
      {"caf\xc3\xa9", "unexpected argument 'caf\xc3\xa9'"},
      {"it's", "unexpected argument 'it's'"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.named);
    testfiles::TempDir dir;
    const RunResult o = run(dir.path(), {row.argument}, "t\n1 2 1\nn\n");
    EXPECT_EQ(status(o), 2);
    EXPECT_EQ(o.err, "ulpexplore: " + row.named + "\n" + usage);
  }
}

// Without arguments, or with only --, the dialogue runs as it always has.
TEST(CommandLine, NoArgumentsRunTheDialogue) {
  for (const std::vector<std::string>& arguments : {std::vector<std::string>{}, std::vector<std::string>{"--"}}) {
    testfiles::TempDir dir;
    const RunResult o = run(dir.path(), arguments, "t\n1 0 1\n");
    EXPECT_EQ(status(o), 0) << arguments.size();
    EXPECT_EQ(o.out, "Input file name (NO extension):  Input xStart, xEnd (0=stop), xStep: ");
    EXPECT_EQ(o.err, "");
    EXPECT_TRUE(testfiles::fileExists(dir / "t.rez"));
  }
}

}  // namespace
