// Runs the built ulpexplore as a user would: in a directory of its own,
// with standard input from a file, standard output and the error stream
// captured, every run bounded by a timeout.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "tests/support/failing_calls.h"
#include "tests/support/test_files.h"

namespace program {

using testfiles::TempDir;
using testfiles::fileExists;
using testfiles::readFile;
using testfiles::writeFile;

using failing::FailingCall;

struct RunOptions {
  // The program to run (a path); empty for ulpexplore itself.
  std::string program;
  // The program is a tool of the build machine (xmllint, rsvg-convert), not
  // a program of the build: a cross build's emulator does not start it.
  bool hostTool = false;
  // Standard output goes to a pipe whose reading end is closed before the
  // program starts, instead of to a file.
  bool closedOutput = false;
  // Standard output goes to this existing file (a device such as
  // /dev/full) instead of being captured.
  std::string outputPath;
  // Run as the unprivileged user nobody (through setpriv, which needs root).
  bool asNobody = false;
  // Resource limits set for the program before it starts, as `ulimit` and
  // `prlimit` set them (setrlimit): {RLIMIT_FSIZE, 65536}, ...
  std::vector<std::pair<int, unsigned long long>> limits;
  // Run under this user and group id, switched directly (needs root), so
  // that a limit on the user's processes counts this user alone; -1: as
  // the caller.
  int userId = -1;
  // The working directory is a fresh tmpfs of this many bytes, mounted in a
  // private mount namespace (needs root); its files are copied into the
  // directory when the program has ended.  0: the directory as it is.
  std::size_t tmpfsBytes = 0;
  // Standard input is a pipe fed with the input, instead of a file.
  bool inputThroughPipe = false;
  // Standard output and the error stream are captured through pipes
  // instead of files (which a file-size limit would cut).
  bool streamsThroughPipes = false;
  // The program's command-line arguments.
  std::vector<std::string> arguments;
  // System calls that fail in the program: a seccomp filter set just
  // before it starts (the program must be its own process, not one that
  // an emulator runs).
  std::vector<FailingCall> failingCalls;
  int timeoutSeconds = 10;
  // Sends `signal` to the program once the file `signalWhenFile` (relative
  // to the working directory) holds more than `signalAfterBytes` bytes.
  std::string signalWhenFile;
  long signalAfterBytes = 0;
  int signal = 0;
};

struct RunResult {
  std::string out;   // standard output
  std::string err;   // error stream
  bool exited = false;
  int exitCode = -1;  // when exited
  int signal = 0;     // when ended by a signal
  bool timedOut = false;
  // The private mount namespace or its tmpfs could not be made here: the
  // program did not run.
  bool isolationRefused = false;
  // The filter of failingCalls could not be set here: the program did not
  // run.
  bool filterRefused = false;
  // The program's peak resident memory in kB.
  long peakKilobytes = 0;
};

// The words that start the program (ulpexplore, or `program` when given)
// with `arguments`: the program itself, or, in a cross build, the emulator
// that runs it and then the program (unless it is a tool of the host).
std::vector<std::string> programCommand(const std::vector<std::string>& arguments = {},
                                        const std::string& program = {}, bool hostTool = false);

// True when the program is started through an emulator (a cross build).
bool throughEmulator();

// Replaces the calling process (a child made for the purpose) by the command
// `words`, the first word looked up on PATH; returns only when that fails.
void execWords(std::vector<std::string> words);

// Runs the program in `dir` with `input` as its standard input.
RunResult runProgram(const std::string& dir, const std::string& input, const RunOptions& options = {});


// The golden file of the given name.
std::string golden(const std::string& name);

// The lines of a text whose lines end with CR LF; a last line without its
// terminator is kept too.
std::vector<std::string> crlfLines(const std::string& text);

// The first line of the error stream's report (up to and including CR LF)
// that starts with "runerr: " and is not a system error line, i.e. holds a
// "(number):".
std::string reportLine(const std::string& err);

// The description of the number model that opens every results file, up to
// the first range.
extern const char* const preamble;

}  // namespace program
