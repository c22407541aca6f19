// Runs the built ulpexplore as a user would: in a directory of its own,
// with standard input from a file, standard output and the error stream
// captured, every run bounded by a timeout.
#pragma once

#include <string>
#include <vector>

#include "tests/support/test_files.h"

namespace program {

using testfiles::TempDir;
using testfiles::fileExists;
using testfiles::readFile;
using testfiles::writeFile;

struct RunOptions {
  // Standard output goes to a pipe whose reading end is closed before the
  // program starts, instead of to a file.
  bool closedOutput = false;
  // Standard output goes to this existing file (a device such as
  // /dev/full) instead of being captured.
  std::string outputPath;
  // Run as the unprivileged user nobody (through setpriv, which needs root).
  bool asNobody = false;
  // The program's command-line arguments.
  std::vector<std::string> arguments;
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
};

// The words that start the program with `arguments`: the program itself,
// or, in a cross build, the emulator that runs it and then the program.
std::vector<std::string> programCommand(const std::vector<std::string>& arguments = {});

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

// The text that a results file holds after the preamble (S4 to S10).
extern const char* const preamble;

}  // namespace program
