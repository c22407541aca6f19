// Runs the built program in a directory of its own, with input, output and signals under the test's control.
#include "tests/support/program_harness.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <thread>
#include <utility>

namespace program {

const char* const preamble =
    " Model: x =s*2^exponent*fractie\r\n"
    " exponent =exponent(x); fractie =fraction(x);\r\n"
    "\r\n"
    " x: real(4)\r\n"
    " ULP(x) =2**(exponent(x) -24)\r\n"
    " \r\n"
    " x1 =x +ULP(x)\r\n"
    " x2 =x +ULP(x)/2.\r\n"
    " [x3 =x +ULP(x)/4.]\r\n";


std::string golden(const std::string& name) {
  return readFile(std::string(ULPX_GOLDEN_DIR) + "/" + name);
}

std::vector<std::string> crlfLines(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find("\r\n", start);
    if (end == std::string::npos) {
      lines.push_back(text.substr(start));
      break;
    }
    lines.push_back(text.substr(start, end - start));
    start = end + 2;
  }
  return lines;
}

std::string reportLine(const std::string& err) {
  std::size_t start = 0;
  while (start < err.size()) {
    std::size_t end = err.find('\n', start);
    std::string line =
        err.substr(start, end == std::string::npos ? std::string::npos : end + 1 - start);
    if (line.rfind("runerr: ", 0) == 0 && line.find("): ") != std::string::npos) return line;
    if (end == std::string::npos) break;
    start = end + 1;
  }
  return {};
}

std::vector<std::string> programCommand(const std::vector<std::string>& arguments) {
  std::vector<std::string> words
#ifdef ULPX_PROGRAM_LAUNCHER
      {ULPX_PROGRAM_LAUNCHER}
#endif
  ;
  words.push_back(ULPX_PROGRAM);
  words.insert(words.end(), arguments.begin(), arguments.end());
  return words;
}

void execWords(std::vector<std::string> words) {
  std::vector<char*> argv;
  for (std::string& word : words) argv.push_back(word.data());
  argv.push_back(nullptr);
  execvp(argv[0], argv.data());
}

namespace {

[[noreturn]] void execChild(const std::string& dir, const std::string& inputPath, int outFd,
                            const std::string& errPath, const RunOptions& options) {
  int in = open(inputPath.c_str(), O_RDONLY);
  int err = open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0666);
  if (in < 0 || err < 0 || chdir(dir.c_str()) != 0) _exit(250);
  dup2(in, 0);
  dup2(outFd, 1);
  dup2(err, 2);
  std::vector<std::string> words;
  if (options.asNobody)
    words = {"/usr/bin/setpriv", "--reuid=65534", "--regid=65534", "--clear-groups"};
  for (std::string& word : programCommand(options.arguments)) words.push_back(std::move(word));
  execWords(std::move(words));
  _exit(251);
}

bool grownBeyond(const std::string& path, long bytes) {
  struct stat st {};
  return stat(path.c_str(), &st) == 0 && st.st_size > bytes;
}

void waitBounded(pid_t child, const std::string& dir, const RunOptions& options,
                 RunResult& result) {
  const auto deadline =
      std::chrono::steady_clock::now() + std::chrono::seconds(options.timeoutSeconds);
  bool signalPending = !options.signalWhenFile.empty();
  const std::string watched = dir + "/" + options.signalWhenFile;
  int status = 0;
  while (waitpid(child, &status, WNOHANG) == 0) {
    if (signalPending && grownBeyond(watched, options.signalAfterBytes)) {
      kill(child, options.signal);
      signalPending = false;
    }
    if (std::chrono::steady_clock::now() > deadline) {
      kill(child, SIGKILL);
      waitpid(child, &status, 0);
      result.timedOut = true;
      break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  result.exited = WIFEXITED(status);
  result.exitCode = result.exited ? WEXITSTATUS(status) : -1;
  result.signal = WIFSIGNALED(status) ? WTERMSIG(status) : 0;
}

}  // namespace

RunResult runProgram(const std::string& dir, const std::string& input, const RunOptions& options) {
  // The captures live beside the working directory, not in it.
  const std::string base = dir + ".";
  const std::string inputPath = base + "stdin", outPath = base + "stdout",
                    errPath = base + "stderr";
  writeFile(inputPath, input);
  int outFd = -1;
  int pipeFds[2] = {-1, -1};
  const bool captured = !options.closedOutput && options.outputPath.empty();
  if (options.closedOutput) {
    if (pipe(pipeFds) != 0) throw std::runtime_error("pipe failed");
    close(pipeFds[0]);
    outFd = pipeFds[1];
  } else if (!options.outputPath.empty()) {
    outFd = open(options.outputPath.c_str(), O_WRONLY);
    if (outFd < 0) throw std::runtime_error("cannot open " + options.outputPath);
  } else {
    outFd = open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0666);
  }
  pid_t child = fork();
  if (child == 0) execChild(dir, inputPath, outFd, errPath, options);
  close(outFd);
  RunResult result;
  waitBounded(child, dir, options, result);
  if (captured) result.out = readFile(outPath);
  result.err = readFile(errPath);
  for (const std::string& path : {inputPath, outPath, errPath}) unlink(path.c_str());
  return result;
}

}  // namespace program
