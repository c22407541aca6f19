// ulpexplore on a terminal: a pseudo-terminal made here stands for the
// user's console.  Prompts must be visible before anything is typed, the
// final key wait must wait for a key, the interrupt, quit and hang-up keys
// must end the run with their reports, and the terminal must be left in
// the modes it had.  Every wait is bounded.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/program_harness.h"

namespace {

using Clock = std::chrono::steady_clock;
using program::golden;
using program::readFile;
using program::TempDir;

constexpr auto patience = std::chrono::seconds(10);

// Line ends as a terminal shows them vary with the output modes; compare
// lines only.
std::string lineEndsUnified(const std::string& text) {
  std::string unified;
  for (char c : text)
    if (c != '\r') unified += c;
  return unified;
}

bool sameModes(const termios& a, const termios& b) {
  return a.c_iflag == b.c_iflag && a.c_oflag == b.c_oflag && a.c_cflag == b.c_cflag &&
         a.c_lflag == b.c_lflag && std::memcmp(a.c_cc, b.c_cc, sizeof a.c_cc) == 0;
}

// Where the program's error stream goes: a file, so that it can be read
// whatever happens to the terminal, or the terminal itself.
enum class ErrorStream { file, terminal };

// How the program is started on the terminal beyond its streams.
struct TerminalStart {
  // As a job-control shell starts a job: in a process group of its own, in
  // the terminal's foreground, under a process that waits for it (the
  // session's leader), so that the group is not orphaned; the kernel
  // drops a stop signal sent to an orphaned group.
  bool asJob = false;
  // A limit on the descriptors (RLIMIT_NOFILE), with none open but the
  // standard streams; 0: no limit set.
  rlim_t openFiles = 0;
  // Signals set to be ignored before the program starts, as nohup or a
  // non-interactive shell's background job leave them.
  std::vector<int> ignored = {};
  // Standard input from a pipe that this side feeds, and standard output
  // to a file, as `nohup ulpexplore <in >out` has them: the terminal is
  // then only the controlling terminal.
  bool streamsRedirected = false;
  // No core file of a signal that makes one.
  bool noCoreDumps = false;
};

// The job's side of TerminalStart::asJob: returns in the job's process,
// which has the foreground; the leader waits and ends as the job did.
void becomeJob() {
  const pid_t job = fork();
  if (job < 0) _exit(250);
  if (job == 0) {
    setpgid(0, 0);
    // Taking the foreground from the background raises SIGTTOU unless it
    // is blocked.
    sigset_t ttou, before;
    sigemptyset(&ttou);
    sigaddset(&ttou, SIGTTOU);
    sigprocmask(SIG_BLOCK, &ttou, &before);
    if (tcsetpgrp(STDIN_FILENO, getpid()) != 0) _exit(250);
    sigprocmask(SIG_SETMASK, &before, nullptr);
    return;
  }
  setpgid(job, job);
  int status = 0;
  while (waitpid(job, &status, 0) < 0 && errno == EINTR) {
  }
  if (WIFSIGNALED(status)) {
    signal(WTERMSIG(status), SIG_DFL);
    kill(getpid(), WTERMSIG(status));
  }
  _exit(WIFEXITED(status) ? WEXITSTATUS(status) : 251);
}

void limitOpenFiles(rlim_t count) {
  closefrom(STDERR_FILENO + 1);
  const rlimit limit{count, count};
  if (setrlimit(RLIMIT_NOFILE, &limit) != 0) _exit(250);
}

// The program on the slave side of a fresh pseudo-terminal.
class TerminalRun {
 public:
  // Standard input is the terminal too unless `inputFile` names a file.
  explicit TerminalRun(const TempDir& dir, ErrorStream errors = ErrorStream::file,
                       const std::string& inputFile = {}, TerminalStart start = {})
      : errPath_(dir.path() + ".stderr"), outPath_(dir.path() + ".stdout") {
    int feed[2] = {-1, -1};
    if (start.streamsRedirected && pipe(feed) != 0) return;
    child_ = forkpty(&master_, nullptr, nullptr, nullptr);
    if (child_ == 0) {
      int err = open(errPath_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0666);
      if (err < 0 || chdir(dir.path().c_str()) != 0) _exit(250);
      if (errors == ErrorStream::file) dup2(err, 2);
      close(err);
      if (!inputFile.empty() && !redirectInput(inputFile)) _exit(250);
      if (start.streamsRedirected && !redirectStreams(feed, outPath_)) _exit(250);
      for (int number : start.ignored) signal(number, SIG_IGN);
      if (start.noCoreDumps) {
        const rlimit none{0, 0};
        setrlimit(RLIMIT_CORE, &none);
      }
      if (start.openFiles != 0) limitOpenFiles(start.openFiles);
      if (start.asJob) becomeJob();
      program::execWords(program::programCommand());
      _exit(251);
    }
    if (feed[0] >= 0) {
      close(feed[0]);
      feed_ = feed[1];
    }
    // The modes before the program could change anything (the slave side
    // shares them with the master).
    tcgetattr(master_, &initialModes_);
  }

  ~TerminalRun() {
    if (child_ > 0 && !ended_) {
      kill(child_, SIGKILL);
      waitpid(child_, nullptr, 0);
    }
    if (master_ >= 0) close(master_);
    if (feed_ >= 0) close(feed_);
    unlink(errPath_.c_str());
    unlink(outPath_.c_str());
  }

  // With the streams redirected: writes to the program's standard input,
  // ends it, and reads its standard output.
  void feed(const std::string& text) { (void)!write(feed_, text.data(), text.size()); }
  void endInput() {
    close(feed_);
    feed_ = -1;
  }
  std::string out() const { return readFile(outPath_); }
  // Waits until the standard output holds `text`; false on timeout.
  bool outputShows(const std::string& text) {
    return readUntil([&] { return out().find(text) != std::string::npos; });
  }

  bool started() const { return child_ > 0 && master_ >= 0; }
  pid_t pid() const { return child_; }
  // The terminal's foreground process group: the program's, when it runs
  // as a job.
  pid_t foregroundGroup() const { return tcgetpgrp(master_); }

  // Reads the terminal until `text` has appeared; false on timeout or when
  // the terminal closes first.
  bool waitFor(const std::string& text) {
    const auto deadline = Clock::now() + patience;
    while (screen_.find(text) == std::string::npos) {
      if (!readSome(deadline)) return false;
    }
    return true;
  }

  // Reads until `text` has appeared and the line it stands on has ended.
  bool waitForLine(const std::string& text) {
    const auto deadline = Clock::now() + patience;
    for (;;) {
      std::size_t at = screen_.find(text);
      if (at != std::string::npos && screen_.find('\n', at) != std::string::npos) return true;
      if (!readSome(deadline)) return false;
    }
  }

  // Reads the terminal until `done` holds; false on timeout.
  bool readUntil(const std::function<bool()>& done) {
    const auto deadline = Clock::now() + patience;
    while (!done()) {
      if (Clock::now() > deadline) return false;
      readSome(std::min(deadline, Clock::now() + std::chrono::milliseconds(20)));
    }
    return true;
  }

  // True when nothing at all arrives for the given time.
  bool quietFor(std::chrono::milliseconds time) {
    std::size_t before = screen_.size();
    readSome(Clock::now() + time);
    return screen_.size() == before;
  }

  void type(const std::string& keys) {
    ssize_t n = write(master_, keys.data(), keys.size());
    (void)n;
  }

  void closeTerminal() {
    close(master_);
    master_ = -1;
  }

  // Waits for the end of the program; false on timeout.
  bool waitForEnd() {
    const auto deadline = Clock::now() + patience;
    while (Clock::now() < deadline) {
      if (master_ >= 0) readSome(Clock::now() + std::chrono::milliseconds(20));
      pid_t done = waitpid(child_, &status_, WNOHANG);
      if (done == child_) {
        ended_ = true;
        return true;
      }
      if (master_ < 0) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
  }

  bool stillRunning() { return waitpid(child_, &status_, WNOHANG) == 0; }

  int status() const { return status_; }
  const std::string& screen() const { return screen_; }
  std::string err() const { return readFile(errPath_); }
  bool modesAsBefore() const {
    termios now{};
    return tcgetattr(master_, &now) == 0 && sameModes(now, initialModes_);
  }

 private:
  static bool redirectStreams(const int feed[2], const std::string& outPath) {
    const int out = open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0666);
    const bool redirected = out >= 0 && dup2(feed[0], 0) == 0 && dup2(out, 1) == 1;
    close(feed[0]);
    close(feed[1]);
    if (out >= 0) close(out);
    return redirected;
  }

  static bool redirectInput(const std::string& path) {
    int in = open(path.c_str(), O_RDONLY);
    const bool redirected = in >= 0 && dup2(in, 0) == 0;
    if (in > 0) close(in);
    return redirected;
  }

  bool readSome(Clock::time_point deadline) {
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
    if (left.count() <= 0) return false;
    pollfd p{master_, POLLIN, 0};
    if (poll(&p, 1, static_cast<int>(left.count())) <= 0) return false;
    if ((p.revents & POLLIN) == 0) {
      // A hang-up alone: no process holds the terminal at this moment (a
      // program with its streams redirected, before it opens its console
      // device), and a read could block once one does.
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
      return false;
    }
    char chunk[4096];
    ssize_t n = read(master_, chunk, sizeof chunk);
    if (n <= 0) return false;  // EIO once the program has closed the terminal
    screen_.append(chunk, static_cast<std::size_t>(n));
    return true;
  }

  std::string errPath_;
  std::string outPath_;
  int feed_ = -1;
  int master_ = -1;
  pid_t child_ = -1;
  int status_ = 0;
  bool ended_ = false;
  termios initialModes_{};
  std::string screen_;
};

// Types each answer only after its prompt has appeared.
bool answer(TerminalRun& run, const std::string& prompt, const std::string& keys) {
  if (!run.waitFor(prompt)) return false;
  run.type(keys);
  return true;
}

const std::string namePrompt = "Input file name (NO extension): ";
const std::string rangePrompt = " Input xStart, xEnd (0=stop), xStep: ";
const std::string question = " Another Range? (Y,y / char):";
const std::string lastMessage = "Apasa orice tasta";

// Answers the dialogue with one range and the reply n, up to the key wait,
// then checks that the program sits quietly in it.
void reachKeyWait(TerminalRun& run, const std::string& name, const std::string& range) {
  ASSERT_TRUE(run.started());
  ASSERT_TRUE(answer(run, namePrompt, name + "\r"));
  ASSERT_TRUE(answer(run, rangePrompt, range + "\r"));
  ASSERT_TRUE(answer(run, question, "n\r"));
  ASSERT_TRUE(run.waitForLine(lastMessage));
  EXPECT_TRUE(run.quietFor(std::chrono::milliseconds(300)));
  EXPECT_TRUE(run.stillRunning());
}

TEST(Terminal, DialogueWaitsForAKeyAndEndsWithStatusZero) {
  TempDir dir;
  TerminalRun run(dir);
  // The key wait: nothing happens and the program stays until a key comes.
  ASSERT_NO_FATAL_FAILURE(reachKeyWait(run, "test", "1 2 0.5"));
  run.type("k");
  ASSERT_TRUE(run.waitForEnd()) << run.screen();
  EXPECT_TRUE(WIFEXITED(run.status()) && WEXITSTATUS(run.status()) == 0) << run.status();
  EXPECT_EQ(run.err(), "");
  EXPECT_EQ(lineEndsUnified(run.screen()), lineEndsUnified(golden("example1.screen")));
  EXPECT_EQ(readFile(dir.file("test.rez")), golden("example1.rez"));
  EXPECT_TRUE(run.modesAsBefore());
}

// Ways of ending the run from the terminal at the continuation prompt:
// every completed record is in the results file, the report is that of
// message 200 with the control thread's traceback.
TEST(Terminal, ControlEventsReportAndEndWithTheirStatus) {
  struct EventCase {
    const char* name;
    const char* keys;  // typed at the prompt; null: the terminal is closed
    const char* word;
    int status;
  };
  const EventCase cases[] = {
      {"interrupt key", "\x03", "control-C", 0},
      {"quit key", "\x1c", "control-BREAK", 1},
      {"terminal closed", nullptr, "window-CLOSE", 2},
  };
  const std::string complete = golden("example1.rez");
  const std::string withoutClosingSeparator = complete.substr(0, complete.size() - 73);
  for (const EventCase& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    TerminalRun run(dir);
    ASSERT_TRUE(run.started());
    ASSERT_TRUE(answer(run, namePrompt, "test\r"));
    ASSERT_TRUE(answer(run, rangePrompt, "1 2 0.5\r"));
    ASSERT_TRUE(run.waitFor(question));
    if (c.keys != nullptr) {
      run.type(c.keys);
    } else {
      run.closeTerminal();
    }
    ASSERT_TRUE(run.waitForEnd());
    EXPECT_TRUE(WIFEXITED(run.status())) << run.status();
    EXPECT_EQ(WEXITSTATUS(run.status()), c.status);
    const std::string line =
        std::string("runerr: error (200): program aborting due to ") + c.word + " event\r\n";
    const std::string err = run.err();
    EXPECT_EQ(err.substr(0, line.size()), line) << err;
    EXPECT_EQ(err.substr(line.size(), 7), "Image  ") << err;
    // The control thread was started by the C library's thread start.
    EXPECT_NE(err.find("\nlibc.so.6 "), std::string::npos) << err;
    EXPECT_EQ(readFile(dir.file("test.rez")), withoutClosingSeparator);
    if (c.keys != nullptr) {
      EXPECT_TRUE(run.modesAsBefore());
    }
  }
}

// End of input typed at the terminal is still end of input, not a closed
// terminal.
TEST(Terminal, EndOfInputKeyIsEndOfFile) {
  TempDir dir;
  TerminalRun run(dir);
  ASSERT_TRUE(run.started());
  ASSERT_TRUE(answer(run, namePrompt, "\x04"));
  ASSERT_TRUE(run.waitForEnd());
  EXPECT_TRUE(WIFEXITED(run.status()) && WEXITSTATUS(run.status()) == 24) << run.status();
  EXPECT_EQ(program::reportLine(run.err()),
            "runerr: severe (24): end-of-file during read, unit -4, file CONIN$\r\n");
  EXPECT_TRUE(run.modesAsBefore());
}

// During the key wait the terminal is in key-at-a-time mode; an interrupt
// or a termination request then must still leave it as it was.
TEST(Terminal, EndingDuringTheKeyWaitRestoresTheModes) {
  struct EndCase {
    const char* name;
    int signal;
  };
  for (const EndCase& c : {EndCase{"interrupt", SIGINT}, EndCase{"termination", SIGTERM}}) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    TerminalRun run(dir);
    ASSERT_NO_FATAL_FAILURE(reachKeyWait(run, "w", "1 1 1"));
    kill(run.pid(), c.signal);
    ASSERT_TRUE(run.waitForEnd());
    if (c.signal == SIGTERM) {
      EXPECT_TRUE(WIFSIGNALED(run.status()) && WTERMSIG(run.status()) == SIGTERM) << run.status();
      EXPECT_EQ(run.err(), "");
    } else {
      EXPECT_TRUE(WIFEXITED(run.status()) && WEXITSTATUS(run.status()) == 0) << run.status();
    }
    EXPECT_TRUE(run.modesAsBefore());
  }
}

// The state letter of the process in /proc (T: stopped); '?' when it is
// gone.
char processState(pid_t pid) {
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
  const std::size_t nameEnd = text.rfind(')');
  return nameEnd != std::string::npos && nameEnd + 2 < text.size() ? text[nameEnd + 2] : '?';
}

bool stopped(pid_t pid) { return processState(pid) == 'T'; }

const std::string stopKey = "\x1a";  // Ctrl-Z

// The stop key during the key wait: while the job is stopped the terminal
// has the modes it had before the program (the shell that takes it over
// gets them as it left them); once the job goes on, the wait goes on in key
// mode, and a key ends it as usual.
TEST(Terminal, StopDuringTheKeyWaitGivesTheModesBackAndGoesOn) {
  TempDir dir;
  TerminalRun run(dir, ErrorStream::file, {}, TerminalStart{.asJob = true});
  ASSERT_NO_FATAL_FAILURE(reachKeyWait(run, "test", "1 2 0.5"));
  const pid_t job = run.foregroundGroup();
  ASSERT_GT(job, 0);
  ASSERT_NE(job, run.pid());
  EXPECT_FALSE(run.modesAsBefore()) << "key mode during the wait";
  run.type(stopKey);
  ASSERT_TRUE(run.readUntil([&] { return stopped(job); })) << "the stop key did not stop the job";
  EXPECT_TRUE(run.modesAsBefore()) << "the modes while the job is stopped";
  ASSERT_EQ(kill(-job, SIGCONT), 0);
  ASSERT_TRUE(run.readUntil([&] { return !stopped(job) && !run.modesAsBefore(); })) << "key mode again";
  EXPECT_TRUE(run.quietFor(std::chrono::milliseconds(200)));
  EXPECT_TRUE(run.stillRunning()) << "the wait goes on";
  run.type("k");
  ASSERT_TRUE(run.waitForEnd());
  EXPECT_TRUE(WIFEXITED(run.status()) && WEXITSTATUS(run.status()) == 0) << run.status();
  EXPECT_EQ(run.err(), "");
  EXPECT_EQ(readFile(dir.file("test.rez")), golden("example1.rez"));
  EXPECT_TRUE(run.modesAsBefore());
}

// A console that is there but cannot be opened is no missing console: with
// one descriptor beside the standard streams, the console device takes it
// at the start, and the results file's open then fails with its report,
// instead of a run whose key wait ends at once with status 0.
TEST(Terminal, ConsoleDeviceIsOpenedBeforeAnyWork) {
#if defined(ULPX_SANITIZED)
  GTEST_SKIP() << "a sanitizer's runtime takes descriptors of its own";
#endif
  if (program::throughEmulator()) GTEST_SKIP() << "the emulator takes descriptors of its own";
  TempDir dir;
  TerminalRun run(dir, ErrorStream::file, {}, TerminalStart{.openFiles = 4});
  ASSERT_TRUE(run.started());
  ASSERT_TRUE(answer(run, namePrompt, "test\r"));
  ASSERT_TRUE(run.waitForEnd()) << run.screen();
  EXPECT_TRUE(WIFEXITED(run.status()) && WEXITSTATUS(run.status()) == 30) << run.status();
  const std::string err = run.err();
  const std::string report = "runerr: severe (30): open failure, unit 1, file " + dir.file("test.rez") + "\r\n";
  EXPECT_EQ(err.rfind("runerr: Too many open files\r\n" + report, 0), 0u) << err;
  EXPECT_TRUE(run.modesAsBefore());
}


// A terminal closed during the final key wait, with nothing else holding
// it, is the window-close event, as it is at a prompt or in mid-sweep: the
// report, status 2, and the complete results file.  The hang-up reaches the
// wait and the control thread in either order, so the run is repeated.
TEST(Terminal, ClosingTheTerminalDuringTheKeyWaitIsWindowClose) {
  const std::string line = "runerr: error (200): program aborting due to window-CLOSE event\r\n";
  for (int attempt = 0; attempt < 4; ++attempt) {
    SCOPED_TRACE(attempt);
    TempDir dir;
    TerminalRun run(dir);
    ASSERT_NO_FATAL_FAILURE(reachKeyWait(run, "test", "1 2 0.5"));
    run.closeTerminal();
    ASSERT_TRUE(run.waitForEnd());
    EXPECT_TRUE(WIFEXITED(run.status()) && WEXITSTATUS(run.status()) == 2) << run.status();
    const std::string err = run.err();
    EXPECT_EQ(err.substr(0, line.size()), line) << err;
    EXPECT_EQ(readFile(dir.file("test.rez")), golden("example1.rez"));
  }
}

// A results file that is a named pipe read by this side at a pace of at
// most 64 KiB per 20 ms, until released: a sweep that writes more than that
// pace allows in a second lasts a second at least, however fast the machine
// is.  What has been read is kept.
class PacedResults {
 public:
  static constexpr std::size_t chunk = 64 * 1024;
  static constexpr auto pause = std::chrono::milliseconds(20);
  // Bytes that take at least two seconds to read at the pace.
  static constexpr std::size_t twoSecondsWorth = 100 * chunk;

  explicit PacedResults(const std::string& path) {
    if (mkfifo(path.c_str(), 0666) != 0) return;
    // Opened without waiting for the program; the end of its data is the
    // hang-up that follows its close.
    fd_ = open(path.c_str(), O_RDONLY | O_NONBLOCK);
    if (fd_ >= 0) reader_ = std::thread([this] { readAll(); });
  }

  ~PacedResults() {
    stop_ = true;
    if (reader_.joinable()) reader_.join();
    if (fd_ >= 0) close(fd_);
  }

  bool ready() const { return fd_ >= 0; }
  void release() { released_ = true; }
  std::size_t received() const { return received_; }

  // Everything the program wrote, once it has closed the file.
  const std::string& bytes() {
    if (reader_.joinable()) reader_.join();
    return bytes_;
  }

 private:
  void readAll() {
    char buffer[chunk];
    while (!stop_) {
      pollfd p{fd_, POLLIN, 0};
      if (poll(&p, 1, 100) <= 0) continue;
      ssize_t n = read(fd_, buffer, sizeof buffer);
      if (n == 0 && (p.revents & POLLHUP) != 0) return;
      if (n <= 0) continue;
      bytes_.append(buffer, static_cast<std::size_t>(n));
      received_ += static_cast<std::size_t>(n);
      if (!released_) std::this_thread::sleep_for(pause);
    }
  }

  int fd_ = -1;
  std::thread reader_;
  std::atomic<bool> stop_{false};
  std::atomic<bool> released_{false};
  std::atomic<std::size_t> received_{0};
  std::string bytes_;
};

// About fifty thousand values of 1 to 2: some nine megabytes, far more
// than the pace lets through in a second.
const std::string longRange = "1 2 2e-5";
const std::string eraseLine = "\r\x1b[K";

// The status lines as drawn: each a carriage return, a text without line
// ends or escapes, and erase to the end of line (the erasure has no text).
std::vector<std::string> statusLines(const std::string& screen) {
  std::vector<std::string> lines;
  const std::string erase = "\x1b[K";
  for (std::size_t end = screen.find(erase); end != std::string::npos;
       end = screen.find(erase, end + 1)) {
    if (end == 0) continue;
    const std::size_t start = screen.find_last_of("\r\n\x1b", end - 1);
    if (start != std::string::npos && screen[start] == '\r')
      lines.push_back(screen.substr(start + 1, end - start - 1));
  }
  return lines;
}

bool showsStatusLine(const std::string& screen) {
  for (const std::string& line : statusLines(screen)) {
    const std::size_t of = line.find(" of "), values = line.find(" values ("),
                      rate = line.find("%), "), perSecond = line.find(" values/s, ");
    if (of != std::string::npos && of < values && values < rate && rate < perSecond &&
        perSecond != std::string::npos && line.ends_with(" left"))
      return true;
  }
  return false;
}

// The screen without the status line's draws and erasures.
std::string withoutStatusLine(std::string screen) {
  for (const std::string& line : statusLines(screen)) {
    const std::string drawn = "\r" + line + "\x1b[K";
    screen.erase(screen.find(drawn), drawn.size());
  }
  return screen;
}

// Starts the long range: the file name long, then the range.
void answerLongRange(TerminalRun& run) {
  ASSERT_TRUE(run.started());
  ASSERT_TRUE(answer(run, namePrompt, "long\r"));
  ASSERT_TRUE(answer(run, rangePrompt, longRange + "\r"));
}

// The long range on a terminal error stream with its results held back at
// the pace: once the status line shows, the sweep is still under way.
struct SweepUnderWay {
  TempDir dir;
  PacedResults results{dir.file("long.rez")};
  TerminalRun run{dir, ErrorStream::terminal};
};

void reachStatusLine(SweepUnderWay& sweep) {
  ASSERT_TRUE(sweep.results.ready());
  ASSERT_NO_FATAL_FAILURE(answerLongRange(sweep.run));
  TerminalRun& run = sweep.run;
  ASSERT_TRUE(run.readUntil([&] { return showsStatusLine(run.screen()); })) << run.screen();
}

struct SweepOutcome {
  std::string screen;
  std::string err;     // the error stream when it went to a file
  std::string results;
  int status = -1;
};

// One long range on a terminal, its results paced: until the status line
// shows (error stream on the terminal) or until two seconds' worth of
// results are read (error stream in a file); then the rest at full speed,
// the reply n and a key.
void runLongSweep(ErrorStream errors, SweepOutcome& outcome) {
  TempDir dir;
  PacedResults results(dir.file("long.rez"));
  ASSERT_TRUE(results.ready());
  TerminalRun run(dir, errors);
  ASSERT_NO_FATAL_FAILURE(answerLongRange(run));
  if (errors == ErrorStream::terminal) {
    ASSERT_TRUE(run.readUntil([&] { return showsStatusLine(run.screen()); })) << run.screen();
  } else {
    ASSERT_TRUE(run.readUntil([&] { return results.received() >= PacedResults::twoSecondsWorth; }));
  }
  results.release();
  ASSERT_TRUE(answer(run, question, "n\r"));
  ASSERT_TRUE(run.waitForLine(lastMessage));
  // The screen up to the last message: the echo of the key that ends the
  // wait depends on when the program turned echo off.
  const std::string screen =
      run.screen().substr(0, run.screen().find(lastMessage) + lastMessage.size());
  run.type("k");
  ASSERT_TRUE(run.waitForEnd());
  outcome = {screen, run.err(), results.bytes(), run.status()};
}

// A sweep that lasts seconds shows the line on a terminal error stream and
// erases it before the question; without the line's bytes the screen and
// the results are those of the same run with the error stream in a file,
// which gets no byte at all.
TEST(Terminal, LongSweepShowsTheStatusLineAndErasesItBeforeTheQuestion) {
  SweepOutcome shown, redirected;
  ASSERT_NO_FATAL_FAILURE(runLongSweep(ErrorStream::terminal, shown));
  ASSERT_NO_FATAL_FAILURE(runLongSweep(ErrorStream::file, redirected));

  const std::size_t asked = shown.screen.find(question);
  ASSERT_NE(asked, std::string::npos);
  const std::size_t erased = shown.screen.rfind(eraseLine, asked);
  ASSERT_NE(erased, std::string::npos) << shown.screen;
  // Only line ends between the erasure and the question; no draw after it.
  const std::size_t afterErasure = erased + eraseLine.size();
  const std::string between = shown.screen.substr(afterErasure, asked - afterErasure);
  EXPECT_EQ(between.find_first_not_of("\r\n"), std::string::npos) << between;
  EXPECT_EQ(shown.screen.find('\x1b', asked), std::string::npos);

  EXPECT_EQ(redirected.err, "");
  EXPECT_EQ(redirected.screen.find('\x1b'), std::string::npos) << redirected.screen;
  EXPECT_EQ(withoutStatusLine(shown.screen), redirected.screen);
  EXPECT_GT(redirected.results.size(), PacedResults::twoSecondsWorth);
  EXPECT_EQ(shown.results, redirected.results);
  for (const SweepOutcome* o : {&shown, &redirected})
    EXPECT_TRUE(WIFEXITED(o->status) && WEXITSTATUS(o->status) == 0) << o->status;
}

// A short sweep on a terminal error stream: the screen is the one of the
// example, not a byte more.
TEST(Terminal, ShortSweepDrawsNothing) {
  TempDir dir;
  TerminalRun run(dir, ErrorStream::terminal);
  ASSERT_NO_FATAL_FAILURE(reachKeyWait(run, "test", "1 2 0.5"));
  run.type("k");
  ASSERT_TRUE(run.waitForEnd());
  EXPECT_EQ(run.screen().find('\x1b'), std::string::npos) << run.screen();
  EXPECT_EQ(lineEndsUnified(run.screen()), lineEndsUnified(golden("example1.screen")));
}

// The interrupt key, the quit key and a hang-up in the middle of a long
// sweep: the line is erased and the report starts on a clean line, and
// nothing is drawn after it.  (The hang-up is sent as the signal, so that
// the terminal stays to show the report.)
TEST(Terminal, ControlEventInMidSweepReportsOnACleanLine) {
  struct MidSweepCase {
    const char* keys;  // null: the hang-up signal instead
    const char* word;
    int status;
  };
  const MidSweepCase cases[] = {
      {"\x03", "control-C", 0},
      {"\x1c", "control-BREAK", 1},
      {nullptr, "window-CLOSE", 2},
  };
  for (const MidSweepCase& c : cases) {
    SCOPED_TRACE(c.word);
    SweepUnderWay sweep;
    ASSERT_NO_FATAL_FAILURE(reachStatusLine(sweep));
    TerminalRun& run = sweep.run;
    if (c.keys != nullptr) {
      run.type(c.keys);
    } else {
      kill(run.pid(), SIGHUP);
    }
    const std::string report =
        std::string("runerr: error (200): program aborting due to ") + c.word + " event";
    ASSERT_TRUE(run.waitFor(report)) << run.screen();
    ASSERT_TRUE(run.waitForEnd());
    EXPECT_TRUE(WIFEXITED(run.status()) && WEXITSTATUS(run.status()) == c.status) << run.status();
    const std::string& screen = run.screen();
    const std::size_t reported = screen.find(report);
    ASSERT_GE(reported, eraseLine.size());
    EXPECT_EQ(screen.substr(reported - eraseLine.size(), eraseLine.size()), eraseLine) << screen;
    EXPECT_EQ(screen.find("\x1b[K", reported), std::string::npos) << screen;
  }
}


// Standard input from a file, standard output and the error stream on the
// terminal: the prompts stand on the terminal's line without a typed line
// after them, and a status line would overwrite them; none is drawn.
TEST(Terminal, NoStatusLineOverPromptsOfARedirectedInput) {
  TempDir dir;
  PacedResults results(dir.file("long.rez"));
  ASSERT_TRUE(results.ready());
  const std::string input = dir.path() + ".input";
  program::writeFile(input, "long\n" + longRange + "\nn\n");
  TerminalRun run(dir, ErrorStream::terminal, input);
  ASSERT_TRUE(run.started());
  ASSERT_TRUE(run.readUntil([&] { return results.received() >= PacedResults::twoSecondsWorth; }));
  results.release();
  ASSERT_TRUE(run.waitForLine(lastMessage));
  EXPECT_EQ(run.screen().find('\x1b'), std::string::npos) << run.screen();
  EXPECT_NE(run.screen().find(namePrompt + rangePrompt), std::string::npos) << run.screen();
  run.type("k");
  ASSERT_TRUE(run.waitForEnd());
  unlink(input.c_str());
}


// The stop key in mid-sweep: the line is erased before the job stops, the
// erasure the last thing drawn; once it goes on, the line is drawn again
// and the run ends as usual.
TEST(Terminal, StopInMidSweepErasesTheStatusLineAndDrawsItAgainAfter) {
  TempDir dir;
  PacedResults results(dir.file("long.rez"));
  ASSERT_TRUE(results.ready());
  TerminalRun run(dir, ErrorStream::terminal, {}, TerminalStart{.asJob = true});
  ASSERT_NO_FATAL_FAILURE(answerLongRange(run));
  ASSERT_TRUE(run.readUntil([&] { return showsStatusLine(run.screen()); })) << run.screen();
  const pid_t job = run.foregroundGroup();
  ASSERT_GT(job, 0);
  const std::size_t beforeStop = run.screen().size();
  run.type(stopKey);
  ASSERT_TRUE(run.readUntil([&] { return stopped(job); })) << "the stop key did not stop the job";
  // What the job wrote before it stopped may still be on its way (an
  // emulator stops it later than a native run does): read it all.
  for (int round = 0; round < 50 && !run.quietFor(std::chrono::milliseconds(200)); ++round) {
  }
  const std::string toStop = run.screen().substr(beforeStop);
  const std::size_t erased = toStop.rfind(eraseLine);
  ASSERT_NE(erased, std::string::npos) << toStop;
  EXPECT_EQ(toStop.find("\x1b[K", erased + eraseLine.size()), std::string::npos) << toStop;
  const std::size_t afterStop = run.screen().size();
  ASSERT_EQ(kill(-job, SIGCONT), 0);
  ASSERT_TRUE(run.readUntil([&] { return showsStatusLine(run.screen().substr(afterStop)); })) << run.screen();
  results.release();
  ASSERT_TRUE(answer(run, question, "n\r"));
  ASSERT_TRUE(run.waitForLine(lastMessage));
  run.type("k");
  ASSERT_TRUE(run.waitForEnd());
  EXPECT_TRUE(WIFEXITED(run.status()) && WEXITSTATUS(run.status()) == 0) << run.status();
  EXPECT_TRUE(run.modesAsBefore());
}

// A termination request in the middle of a sweep ends the process without a
// report, but not with the line left standing for the shell's prompt.
TEST(Terminal, TerminationInMidSweepErasesTheStatusLine) {
  SweepUnderWay sweep;
  ASSERT_NO_FATAL_FAILURE(reachStatusLine(sweep));
  TerminalRun& run = sweep.run;
  kill(run.pid(), SIGTERM);
  ASSERT_TRUE(run.waitForEnd());
  EXPECT_TRUE(WIFSIGNALED(run.status()) && WTERMSIG(run.status()) == SIGTERM) << run.status();
  EXPECT_TRUE(run.screen().ends_with(eraseLine)) << run.screen();
}

// --- a FIFO results file waiting for its reader -----------------------------

// The open of a FIFO waits for a reader; the interrupt and quit keys and a
// closed terminal end that wait as they end any other, with their reports.
TEST(Terminal, ControlEventsEndTheWaitForAFifosReader) {
  struct EventCase {
    const char* keys;  // null: the terminal is closed
    const char* word;
    int status;
  };
  const EventCase cases[] = {
      {"\x03", "control-C", 0},
      {"\x1c", "control-BREAK", 1},
      {nullptr, "window-CLOSE", 2},
  };
  for (const EventCase& c : cases) {
    SCOPED_TRACE(c.word);
    TempDir dir;
    ASSERT_EQ(mkfifo(dir.file("f.rez").c_str(), 0666), 0);
    TerminalRun run(dir);
    ASSERT_TRUE(run.started());
    ASSERT_TRUE(answer(run, namePrompt, "f\r"));
    ASSERT_TRUE(run.waitForLine(namePrompt + "f"));
    // No reader: the run waits in the open, before the range prompt.
    EXPECT_TRUE(run.quietFor(std::chrono::milliseconds(500))) << run.screen();
    EXPECT_EQ(run.screen().find(rangePrompt), std::string::npos) << run.screen();
    ASSERT_TRUE(run.stillRunning());
    if (c.keys != nullptr) {
      run.type(c.keys);
    } else {
      run.closeTerminal();
    }
    ASSERT_TRUE(run.waitForEnd());
    EXPECT_TRUE(WIFEXITED(run.status()) && WEXITSTATUS(run.status()) == c.status) << run.status();
    const std::string line = std::string("runerr: error (200): program aborting due to ") + c.word + " event\r\n";
    EXPECT_EQ(run.err().substr(0, line.size()), line) << run.err();
  }
}

// --- signals ignored at start ---------------------------------------------

// Under nohup (the hang-up ignored, the streams redirected) a terminal that
// hangs up ends nothing: the run goes on to its closing line of hyphens,
// and with no terminal left it ends as a run without one, with no key wait
// and status 0.  The terminal is closed in the middle of the dialogue, or
// during the key wait.
TEST(Terminal, HangUpUnderNohupLetsTheRunFinish) {
  for (const bool duringKeyWait : {false, true}) {
    SCOPED_TRACE(duringKeyWait ? "closed during the key wait" : "closed at the question");
    TempDir dir;
    TerminalRun run(dir, ErrorStream::file, {}, TerminalStart{.ignored = {SIGHUP}, .streamsRedirected = true});
    ASSERT_TRUE(run.started());
    run.feed("test\n1 2 0.5\n");
    ASSERT_TRUE(run.outputShows(question));
    if (duringKeyWait) {
      run.feed("n\n");
      ASSERT_TRUE(run.outputShows(lastMessage));
      EXPECT_TRUE(run.quietFor(std::chrono::milliseconds(300)));
      ASSERT_TRUE(run.stillRunning()) << "the key wait";
      run.closeTerminal();
    } else {
      run.closeTerminal();
      std::this_thread::sleep_for(std::chrono::milliseconds(200));
      ASSERT_TRUE(run.stillRunning()) << "the hang-up ended the run";
      run.feed("n\n");
    }
    run.endInput();
    ASSERT_TRUE(run.waitForEnd());
    EXPECT_TRUE(WIFEXITED(run.status()) && WEXITSTATUS(run.status()) == 0) << run.status();
    EXPECT_EQ(run.err(), "");
    EXPECT_EQ(readFile(dir.file("test.rez")), golden("example1.rez"));
    EXPECT_TRUE(run.out().ends_with(lastMessage + "\r\n")) << run.out();
  }
}

// A background job of a non-interactive shell has the interrupt and quit
// signals ignored: the keys then end nothing, and the run goes on.
TEST(Terminal, InterruptAndQuitIgnoredAtStartStayIgnored) {
  TempDir dir;
  TerminalRun run(dir, ErrorStream::file, {}, TerminalStart{.ignored = {SIGINT, SIGQUIT}, .streamsRedirected = true});
  ASSERT_TRUE(run.started());
  run.feed("test\n1 2 0.5\n");
  ASSERT_TRUE(run.outputShows(question));
  run.type("\x03\x1c");
  kill(run.pid(), SIGINT);
  kill(run.pid(), SIGQUIT);
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  ASSERT_TRUE(run.stillRunning());
  run.feed("n\n");
  run.endInput();
  ASSERT_TRUE(run.outputShows(lastMessage));
  run.type("k");
  ASSERT_TRUE(run.waitForEnd());
  EXPECT_TRUE(WIFEXITED(run.status()) && WEXITSTATUS(run.status()) == 0) << run.status();
  EXPECT_EQ(run.err(), "");
  EXPECT_EQ(readFile(dir.file("test.rez")), golden("example1.rez"));
}

// --- deadly signals --------------------------------------------------------

// Every signal whose default ends the process, asynchronous or one that a
// fault would raise, sent during the key wait: the terminal gets its modes
// back, and the program dies of that signal as it would have.
TEST(Terminal, DeadlySignalDuringTheKeyWaitRestoresTheModesThenKills) {
  struct Deadly {
    const char* name;
    int signal;
    // A sanitizer's runtime takes the signal with a report of its own, and
    // the program leaves it to that.
    bool sanitizerTakes = false;
    // qemu-user keeps the highest real-time signal of its guest for itself
    // and cannot deliver it.
    bool emulatorKeeps = false;
  };
  const Deadly signals[] = {
      {"USR1", SIGUSR1}, {"USR2", SIGUSR2},   {"ALRM", SIGALRM},           {"VTALRM", SIGVTALRM},
      {"PROF", SIGPROF}, {"IO", SIGIO},       {"PWR", SIGPWR},             {"XCPU", SIGXCPU},
      {"STKFLT", SIGSTKFLT}, {"RTMIN", SIGRTMIN}, {"RTMAX", SIGRTMAX, false, true}, {"ABRT", SIGABRT},
      {"SEGV", SIGSEGV, true}, {"BUS", SIGBUS, true}, {"FPE", SIGFPE, true}, {"ILL", SIGILL},
      {"SYS", SIGSYS},   {"TRAP", SIGTRAP},
  };
#if defined(ULPX_SANITIZED)
  constexpr bool sanitized = true;
#else
  constexpr bool sanitized = false;
#endif
  for (const Deadly& d : signals) {
    SCOPED_TRACE(d.name);
    if (sanitized && d.sanitizerTakes) {
      std::printf("skipped: %s: the sanitizer's runtime handles it\n", d.name);
      continue;
    }
    if (d.emulatorKeeps && program::throughEmulator()) {
      std::printf("skipped: %s: the emulator cannot deliver it\n", d.name);
      continue;
    }
    TempDir dir;
    TerminalRun run(dir, ErrorStream::file, {}, TerminalStart{.noCoreDumps = true});
    ASSERT_NO_FATAL_FAILURE(reachKeyWait(run, "w", "1 1 1"));
    ASSERT_TRUE(run.readUntil([&] { return !run.modesAsBefore(); })) << "key mode during the wait";
    kill(run.pid(), d.signal);
    ASSERT_TRUE(run.waitForEnd());
    EXPECT_TRUE(WIFSIGNALED(run.status()) && WTERMSIG(run.status()) == d.signal) << run.status();
    EXPECT_TRUE(run.modesAsBefore());
  }
}

}  // namespace
