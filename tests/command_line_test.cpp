// The program's command-line answers (--help, --version) and that any other
// argument leaves the dialogue as it is.
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/support/test_files.h"

namespace {

struct Outcome {
  int status = -1;  // the exit status, -1 when not exited normally
  std::string out;
  std::string err;
};

std::string drain(int fd) {
  std::string text;
  char chunk[4096];
  for (ssize_t n; (n = read(fd, chunk, sizeof chunk)) > 0;) text.append(chunk, static_cast<std::size_t>(n));
  close(fd);
  return text;
}

// Runs the program in `dir` with the arguments, `input` on standard input
// (from a file) and standard output into `outputPath` (a file, or a pipe
// when empty).
Outcome run(const std::string& dir, std::vector<std::string> arguments, const std::string& input,
            const std::string& outputPath = {}) {
  const std::string inputPath = dir + "/.input";
  testfiles::writeFile(inputPath, input);
  int outPipe[2], errPipe[2];
  if (pipe(outPipe) != 0 || pipe(errPipe) != 0) return {};
  arguments.insert(arguments.begin(), ULPX_PROGRAM);
  std::vector<char*> argv;
  for (std::string& a : arguments) argv.push_back(a.data());
  argv.push_back(nullptr);
  const pid_t child = fork();
  if (child == 0) {
    int in = open(inputPath.c_str(), O_RDONLY);
    int out = outputPath.empty() ? outPipe[1] : open(outputPath.c_str(), O_WRONLY);
    if (in < 0 || out < 0 || chdir(dir.c_str()) != 0) _exit(127);
    dup2(in, 0);
    dup2(out, 1);
    dup2(errPipe[1], 2);
    execv(argv[0], argv.data());
    _exit(127);
  }
  close(outPipe[1]);
  close(errPipe[1]);
  Outcome outcome;
  outcome.out = drain(outPipe[0]);
  outcome.err = drain(errPipe[0]);
  int status = 0;
  waitpid(child, &status, 0);
  if (WIFEXITED(status)) outcome.status = WEXITSTATUS(status);
  return outcome;
}

TEST(CommandLine, VersionIsTheProjectVersion) {
  testfiles::TempDir dir;
  const Outcome o = run(dir.path(), {"--version"}, "");
  EXPECT_EQ(o.status, 0);
  EXPECT_EQ(o.out, "ulpexplore " ULPX_EXPECTED_VERSION "\n");
  EXPECT_EQ(o.err, "");
}

TEST(CommandLine, HelpNamesTheDialogueFileStatusesAndManualPage) {
  testfiles::TempDir dir;
  const Outcome o = run(dir.path(), {"--help"}, "");
  EXPECT_EQ(o.status, 0);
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
    const Outcome o = run(dir.path(), {option}, "", "/dev/full");
    EXPECT_EQ(o.status, 38) << option;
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
    const Outcome o = run(dir.path(), arguments, "t\n1 0 1\n");
    EXPECT_EQ(o.status, 0) << arguments[0];
    EXPECT_EQ(o.out, "Input file name (NO extension):  Input xStart, xEnd (0=stop), xStep: ")
        << arguments[0];
    EXPECT_TRUE(testfiles::fileExists(dir / "t.rez")) << arguments[0];
  }
}

}  // namespace
