// Runs the built program in a directory of its own, with input, output and signals under the test's control.
#include "tests/support/program_harness.h"

#include <fcntl.h>
#include <grp.h>
#include <sched.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <dirent.h>
#include <unistd.h>


#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <stdexcept>
#include <thread>
#include <utility>

namespace program {

// Starts a program in a forked child, supervises it and gathers its output and way of ending into
// a RunResult. runProgram prepares the three standard streams and forks; the child goes through
// execChild, optionally through inFreshTmpfs, to execProgram, which replaces it by the command
// from programCommand. Meanwhile the parent polls in waitBounded, which sends the requested signal
// or enforces the timeout. Set-up failures travel back as reserved exit statuses, since the child
// has no other channel to the parent. The text helpers at the top pick expected lines out of
// golden files and captured streams.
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

// Splits at CR LF only, so a lone LF stays inside its line. "a\r\n\r\nb" gives "a", "" and "b"; a
// CR LF at the very end adds no empty line after it.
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

// Walks the text line by line and keeps the LF in each candidate, so the result can be compared
// with its line end. A last line without LF is still examined; when nothing matches, the result is
// empty.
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

std::vector<std::string> programCommand(const std::vector<std::string>& arguments, const std::string& program,
                                        bool hostTool) {
  std::vector<std::string> words;
#ifdef ULPX_PROGRAM_LAUNCHER
  // The launcher stands inside braces, so the macro may expand to several comma-separated strings,
  // each becoming a word of its own.
  if (!hostTool) words = {ULPX_PROGRAM_LAUNCHER};
#else
  (void)hostTool;
#endif
  words.push_back(program.empty() ? std::string(ULPX_PROGRAM) : program);
  words.insert(words.end(), arguments.begin(), arguments.end());
  return words;
}

bool throughEmulator() {
#ifdef ULPX_PROGRAM_LAUNCHER
  return true;
#else
  return false;
#endif
}

// The pointers in argv refer to the strings of words, which must therefore stay unchanged until
// execvp. The list needs at least one word, and the null pointer at the end is what execvp stops
// at.
void execWords(std::vector<std::string> words) {
  std::vector<char*> argv;
  for (std::string& word : words) argv.push_back(word.data());
  argv.push_back(nullptr);
  execvp(argv[0], argv.data());
}

namespace {

// Exit statuses of a child that could not start the program.
constexpr int setupFailed = 250;
constexpr int execFailed = 251;
constexpr int isolationFailed = 252;
constexpr int filterFailed = 253;


// Copies every regular file of the directory `from` into the directory
// `to` (descriptors, since the two may be the same path seen from two
// mount namespaces).
void copyFiles(int from, int to) {
  // closedir also closes the descriptor that fdopendir was given, so a duplicate is handed over
  // and the caller's own stays open.
  DIR* listing = fdopendir(dup(from));
  if (listing == nullptr) return;
  while (dirent* entry = readdir(listing)) {
    int in = openat(from, entry->d_name, O_RDONLY);
    struct stat st {};
    // Passes over "." and "..", subdirectories and whatever else is not a regular file, so the
    // copy is one level deep.
    if (in < 0 || fstat(in, &st) != 0 || !S_ISREG(st.st_mode)) {
      if (in >= 0) close(in);
      continue;
    }
    int out = openat(to, entry->d_name, O_WRONLY | O_CREAT | O_TRUNC, 0666);
    char chunk[65536];
    for (ssize_t n; out >= 0 && (n = read(in, chunk, sizeof chunk)) > 0;) (void)!write(out, chunk, static_cast<std::size_t>(n));
    close(in);
    if (out >= 0) close(out);
  }
  closedir(listing);
}

// Mounts a tmpfs of `bytes` on `dir` in a mount namespace of this process's
// own, then runs the rest of the child's work (`run`, which does not
// return) in a process of its own; once it ends, its files are copied into
// the directory as the caller sees it, and this process ends as it did.
template <typename Run>
[[noreturn]] void inFreshTmpfs(const std::string& dir, std::size_t bytes, Run run) {
  // Opened before the mount, this descriptor keeps referring to the underlying directory, which
  // the tmpfs then hides from path lookups here.
  const int outer = open(dir.c_str(), O_RDONLY | O_DIRECTORY);
  const std::string size = "size=" + std::to_string(bytes);
  // Making the whole mount tree private comes before the tmpfs mount; otherwise the mount could
  // propagate back to the caller's namespace.
  if (outer < 0 || unshare(CLONE_NEWNS) != 0 || mount("none", "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
      mount("tmpfs", dir.c_str(), "tmpfs", 0, size.c_str()) != 0)
    _exit(isolationFailed);
  const pid_t program = fork();
  if (program == 0) {
    // A timeout kills only the process that waitBounded knows, which is this one's parent; the
    // death signal takes the program down with it.
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    run();
  }
  int status = 0;
  waitpid(program, &status, 0);
  // The same path opened after the mount leads to the tmpfs, so the copy runs from inner to outer.
  // It must happen before this process ends, because the private namespace and its tmpfs go with
  // it.
  const int inner = open(dir.c_str(), O_RDONLY | O_DIRECTORY);
  copyFiles(inner, outer);
  if (WIFSIGNALED(status)) {
    // Ends this process by the same signal, so that waitBounded sees a signalled child rather than
    // an exit status. The default action is restored first, in case the signal was being ignored.
    signal(WTERMSIG(status), SIG_DFL);
    kill(getpid(), WTERMSIG(status));
  }
  _exit(WIFEXITED(status) ? WEXITSTATUS(status) : execFailed);
}

// The limits, then the user: a limit on the user's processes is checked
// against the user the process becomes.
void limitAndSwitchUser(const RunOptions& options) {
  for (const auto& [resource, value] : options.limits) {
    // Soft and hard limit get the same value, so an unprivileged program cannot raise it again.
    rlimit limit{static_cast<rlim_t>(value), static_cast<rlim_t>(value)};
    if (setrlimit(static_cast<__rlimit_resource>(resource), &limit) != 0) _exit(setupFailed);
  }
  if (options.userId < 0) return;
  const auto id = static_cast<unsigned>(options.userId);
  // Groups and group id change while the process still has its privileges; after setresuid to an
  // ordinary user those calls would be refused.
  if (setgroups(0, nullptr) != 0 || setresgid(id, id, id) != 0 || setresuid(id, id, id) != 0) _exit(setupFailed);
}

[[noreturn]] void execProgram(const std::string& dir, int in, int outFd, int err, const RunOptions& options) {
  // Runs after any tmpfs mount, so looking up the path here enters the fresh file system and not
  // the directory beneath it.
  if (chdir(dir.c_str()) != 0) _exit(setupFailed);
  dup2(in, 0);
  dup2(outFd, 1);
  dup2(err, 2);
  limitAndSwitchUser(options);
  std::vector<std::string> words;
  if (options.asNobody)
    words = {"/usr/bin/setpriv", "--reuid=65534", "--regid=65534", "--clear-groups"};
  for (std::string& word : programCommand(options.arguments, options.program, options.hostTool)) words.push_back(std::move(word));
  // The filter comes last, so that the chosen calls do not already fail during the redirections,
  // limits and user switch. It stays in force across exec, and so also covers setpriv or a
  // launcher.
  if (!options.failingCalls.empty() && !failing::failCalls(options.failingCalls)) _exit(filterFailed);
  execWords(std::move(words));
  _exit(execFailed);
}

[[noreturn]] void execChild(const std::string& dir, int in, int outFd, int err, const RunOptions& options) {
  if (in < 0 || outFd < 0 || err < 0) _exit(setupFailed);
  // execProgram does not return, so the tmpfs branch below is reached only when a size was given.
  if (options.tmpfsBytes == 0) execProgram(dir, in, outFd, err, options);
  inFreshTmpfs(dir, options.tmpfsBytes, [&] { execProgram(dir, in, outFd, err, options); });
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
  rusage usage{};
  // WNOHANG makes wait4 return 0 while the child runs, so each turn can check the file and the
  // clock before sleeping 2 ms. wait4 also fills in the resource usage that gives the peak memory.
  while (wait4(child, &status, WNOHANG, &usage) == 0) {
    if (signalPending && grownBeyond(watched, options.signalAfterBytes)) {
      kill(child, options.signal);
      signalPending = false;
    }
    if (std::chrono::steady_clock::now() > deadline) {
      kill(child, SIGKILL);
      // Waits without WNOHANG this time, so the killed child is reaped and status holds its real
      // ending.
      wait4(child, &status, 0, &usage);
      result.timedOut = true;
      break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  result.exited = WIFEXITED(status);
  result.exitCode = result.exited ? WEXITSTATUS(status) : -1;
  result.signal = WIFSIGNALED(status) ? WTERMSIG(status) : 0;
  // Status 252 counts as a refusal only if a tmpfs was asked for, so a program that ends with 252
  // by itself is not misread. The filter's 253 is treated likewise.
  result.isolationRefused = options.tmpfsBytes != 0 && result.exitCode == isolationFailed;
  result.filterRefused = !options.failingCalls.empty() && result.exitCode == filterFailed;
  result.peakKilobytes = usage.ru_maxrss;
}

// Feeds the input through a pipe from a process of its own (`feeder`);
// returns the reading end.
int pipeFeeding(const std::string& input, pid_t& feeder) {
  int ends[2];
  if (pipe(ends) != 0) throw std::runtime_error("pipe failed");
  feeder = fork();
  if (feeder == 0) {
    close(ends[0]);
    // Restores the default action, so a feeder whose reader has gone ends quietly even if the test
    // process ignores SIGPIPE.
    signal(SIGPIPE, SIG_DFL);
    for (std::size_t at = 0; at < input.size();) {
      const ssize_t n = write(ends[1], input.data() + at, input.size() - at);
      if (n <= 0) _exit(0);
      at += static_cast<std::size_t>(n);
    }
    _exit(0);
  }
  // Closed before the program is forked, so the program does not inherit a writing end; with one
  // open it would never see the end of its input.
  close(ends[1]);
  return ends[0];
}

}  // namespace

namespace {

// A pipe whose reading end a thread of this process drains into `text`.
class DrainedPipe {
 public:
  DrainedPipe() {
    if (pipe(ends_) != 0) throw std::runtime_error("pipe failed");
    // Draining in a thread keeps the program from blocking on a full pipe while the parent is busy
    // in waitBounded.
    reader_ = std::thread([this] {
      char chunk[65536];
      for (ssize_t n; (n = read(ends_[0], chunk, sizeof chunk)) > 0;) text_.append(chunk, static_cast<std::size_t>(n));
    });
  }
  ~DrainedPipe() {
    // The writing end must be closed before the join, or the thread's read would never reach the
    // end of the pipe.
    closeWritingEnd();
    if (reader_.joinable()) reader_.join();
    close(ends_[0]);
  }
  // Makes a drained pipe; the writing end for the program, the only one.
  static int open(std::unique_ptr<DrainedPipe>& pipe) {
    pipe = std::make_unique<DrainedPipe>();
    const int writer = dup(pipe->ends_[1]);
    pipe->closeWritingEnd();
    return writer;
  }
  void closeWritingEnd() {
    if (ends_[1] >= 0) close(ends_[1]);
    ends_[1] = -1;
  }
  // Everything written, once every writer has closed its end.
  std::string text() {
    closeWritingEnd();
    if (reader_.joinable()) reader_.join();
    return text_;
  }

 private:
  int ends_[2] = {-1, -1};
  std::thread reader_;
  std::string text_;
};

}  // namespace

RunResult runProgram(const std::string& dir, const std::string& input, const RunOptions& options) {
  // The captures live beside the working directory, not in it.
  const std::string base = dir + ".";
  const std::string inputPath = base + "stdin", outPath = base + "stdout",
                    errPath = base + "stderr";
  if (!options.inputThroughPipe) writeFile(inputPath, input);
  int outFd = -1;
  int pipeFds[2] = {-1, -1};
  std::unique_ptr<DrainedPipe> outPipe, errPipe;
  // closedOutput takes precedence over outputPath, and that over streamsThroughPipes. In the first
  // two cases nothing is captured and result.out stays empty.
  const bool captured = !options.closedOutput && options.outputPath.empty();
  if (options.closedOutput) {
    if (pipe(pipeFds) != 0) throw std::runtime_error("pipe failed");
    close(pipeFds[0]);
    outFd = pipeFds[1];
  } else if (!options.outputPath.empty()) {
    outFd = open(options.outputPath.c_str(), O_WRONLY);
    if (outFd < 0) throw std::runtime_error("cannot open " + options.outputPath);
  } else if (options.streamsThroughPipes) {
    outFd = DrainedPipe::open(outPipe);
  } else {
    outFd = open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0666);
  }
  int errFd = -1;
  if (options.streamsThroughPipes) {
    errFd = DrainedPipe::open(errPipe);
  } else {
    errFd = open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0666);
  }
  pid_t feeder = -1;
  const int in = options.inputThroughPipe ? pipeFeeding(input, feeder) : open(inputPath.c_str(), O_RDONLY);
  pid_t child = fork();
  if (child == 0) execChild(dir, in, outFd, errFd, options);
  // The parent gives up its copies at once; an open writing end here would keep the drained pipes
  // from ending.
  close(outFd);
  close(errFd);
  close(in);
  RunResult result;
  waitBounded(child, dir, options, result);
  // The feeder was forked while the output descriptors were open and holds copies of them, so it
  // must be gone before text() waits for the pipes to end. It may also still be blocked on input
  // that the program never read.
  if (feeder > 0) {
    kill(feeder, SIGKILL);
    waitpid(feeder, nullptr, 0);
  }
  if (outPipe) {
    result.out = outPipe->text();
  } else if (captured) {
    result.out = readFile(outPath);
  }
  result.err = errPipe ? errPipe->text() : readFile(errPath);
  for (const std::string& path : {inputPath, outPath, errPath}) unlink(path.c_str());
  return result;
}

}  // namespace program
