// Where the picture program may write: -o onto every kind of thing a name
// can stand for (missing, a file, a link, a FIFO, a directory, the input
// itself, /dev/null as root), each row checking the status, the message
// and what is left in the folder; and the temporary file of a replacement
// removed when a signal ends the process.
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/support/program_harness.h"
#include "textio/platform/output_replace.h"

namespace {

using program::RunOptions;
using program::RunResult;
using testfiles::TempDir;

int status(const RunResult& r) { return r.exited ? r.exitCode : -1; }

RunResult runPlot(const TempDir& dir, std::vector<std::string> arguments, bool asNobody = false) {
  RunOptions options;
  options.program = ULPX_PLOT_PROGRAM;
  options.arguments = std::move(arguments);
  options.asNobody = asNobody;
  return program::runProgram(dir.path(), "", options);
}

std::set<std::string> filesIn(const std::string& folder) {
  std::set<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder))
    names.insert(entry.path().filename().string());
  return names;
}

bool isPicture(const std::string& text) {
  return text.rfind("<?xml", 0) == 0 && text.size() > 7 && text.substr(text.size() - 7) == "</svg>\n";
}

mode_t modeOf(const std::string& path) {
  struct stat st {};
  return lstat(path.c_str(), &st) == 0 ? st.st_mode : 0;
}

std::string linkTarget(const std::string& path) {
  std::error_code error;
  return std::filesystem::read_symlink(path, error).string();
}

struct OutputRow {
  const char* what;
  std::function<void(const TempDir&)> setUp;  // besides in.rez
  std::vector<std::string> arguments;
  int status;
  std::string message;  // the whole error stream
  std::set<std::string> filesAfter;
  std::function<void(const TempDir&, const std::string&)> check;
};

const std::string oldPicture = "old picture";

void writeOld(const TempDir& dir, const std::string& name, mode_t mode) {
  testfiles::writeFile(dir / name, oldPicture);
  chmod((dir / name).c_str(), mode);
}

// Each kind of output name, with what the program must do to it.
TEST(PlotOutput, ReplacesOnlyWhatIsItsOwnOutput) {
  const OutputRow rows[] = {
      {"a new file", [](const TempDir&) {}, {"in.rez", "-o", "out.svg"}, 0, "", {"in.rez", "out.svg"},
       [](const TempDir& dir, const std::string& what) {
         EXPECT_TRUE(isPicture(testfiles::readFile(dir / "out.svg"))) << what;
       }},
      {"an existing file keeps its mode", [](const TempDir& dir) { writeOld(dir, "out.svg", 0600); },
       {"in.rez", "-o", "out.svg"}, 0, "", {"in.rez", "out.svg"},
       [](const TempDir& dir, const std::string& what) {
         EXPECT_TRUE(isPicture(testfiles::readFile(dir / "out.svg"))) << what;
         EXPECT_EQ(modeOf(dir / "out.svg") & 07777, 0600u) << what;
       }},
      {"names left by runs of old are not in the way",
       [](const TempDir& dir) {
         for (int i = 0; i < 100; ++i) testfiles::writeFile(dir / ("out.svg.tmp" + std::to_string(i)), "x");
       },
       {"in.rez", "-o", "out.svg"}, 0, "", {}, [](const TempDir& dir, const std::string& what) {
         EXPECT_EQ(filesIn(dir.path()).size(), 102u) << what;
         EXPECT_TRUE(isPicture(testfiles::readFile(dir / "out.svg"))) << what;
       }},
      {"a symbolic link is followed and stays a link",
       [](const TempDir& dir) {
         writeOld(dir, "target.svg", 0640);
         symlink("target.svg", (dir / "link.svg").c_str());
       },
       {"in.rez", "-o", "link.svg"}, 0, "", {"in.rez", "link.svg", "target.svg"},
       [](const TempDir& dir, const std::string& what) {
         EXPECT_EQ(linkTarget(dir / "link.svg"), "target.svg") << what;
         EXPECT_TRUE(isPicture(testfiles::readFile(dir / "target.svg"))) << what;
         EXPECT_EQ(modeOf(dir / "target.svg") & 07777, 0640u) << what;
       }},
      {"a dangling link makes its target",
       [](const TempDir& dir) {
         mkdir((dir / "sub").c_str(), 0777);
         symlink("sub/new.svg", (dir / "link.svg").c_str());
       },
       {"in.rez", "-o", "link.svg"}, 0, "", {"in.rez", "link.svg", "sub"},
       [](const TempDir& dir, const std::string& what) {
         EXPECT_TRUE(S_ISLNK(modeOf(dir / "link.svg"))) << what;
         EXPECT_TRUE(isPicture(testfiles::readFile(dir / "sub/new.svg"))) << what;
         EXPECT_EQ(filesIn(dir / "sub"), std::set<std::string>{"new.svg"}) << what;
       }},
      {"a directory is refused", [](const TempDir& dir) { mkdir((dir / "out").c_str(), 0777); },
       {"in.rez", "-o", "out"}, 3, "ulpexplore-plot: cannot write out: it is a directory\n", {"in.rez", "out"},
       [](const TempDir& dir, const std::string& what) { EXPECT_TRUE(filesIn(dir / "out").empty()) << what; }},
      {"the input itself is refused", [](const TempDir&) {}, {"in.rez", "-o", "./in.rez"}, 2,
       "ulpexplore-plot: -o ./in.rez is the results file itself; it would be replaced\n"
       "Usage: ulpexplore-plot [-o OUT.svg] [--summary] [--html] FILE.rez | -\n",
       {"in.rez"},
       [](const TempDir& dir, const std::string& what) {
         EXPECT_EQ(testfiles::readFile(dir / "in.rez"), program::golden("example1.rez")) << what;
       }},
      {"a hard link to the input is the input", [](const TempDir& dir) { link((dir / "in.rez").c_str(), (dir / "hard.svg").c_str()); },
       {"in.rez", "-o", "hard.svg"}, 2, "", {"in.rez", "hard.svg"},
       [](const TempDir& dir, const std::string& what) {
         EXPECT_EQ(testfiles::readFile(dir / "hard.svg"), program::golden("example1.rez")) << what;
       }},
      {"a symbolic link to the input is the input", [](const TempDir& dir) { symlink("in.rez", (dir / "soft.svg").c_str()); },
       {"in.rez", "-o", "soft.svg"}, 2, "", {"in.rez", "soft.svg"},
       [](const TempDir& dir, const std::string& what) {
         EXPECT_EQ(testfiles::readFile(dir / "in.rez"), program::golden("example1.rez")) << what;
       }},
      {"a second -o is refused", [](const TempDir&) {}, {"in.rez", "-o", "a.svg", "-o", "b.svg"}, 2,
       "ulpexplore-plot: option '-o' given twice\nUsage: ulpexplore-plot [-o OUT.svg] [--summary] [--html] FILE.rez | -\n",
       {"in.rez"}, [](const TempDir&, const std::string&) {}},
      {"a missing folder is named as typed", [](const TempDir&) {}, {"in.rez", "-o", "no/such/out.svg"}, 3,
       "ulpexplore-plot: cannot write no/such/out.svg: No such file or directory\n", {"in.rez"},
       [](const TempDir&, const std::string&) {}},
  };
  for (const OutputRow& row : rows) {
    TempDir dir;
    testfiles::writeFile(dir / "in.rez", program::golden("example1.rez"));
    row.setUp(dir);
    const RunResult r = runPlot(dir, row.arguments);
    EXPECT_EQ(status(r), row.status) << row.what << ": " << r.err;
    if (!row.message.empty() || row.status == 0) {
      EXPECT_EQ(r.err, row.message) << row.what;
    }
    EXPECT_EQ(r.out, "") << row.what;
    if (!row.filesAfter.empty()) {
      EXPECT_EQ(filesIn(dir.path()), row.filesAfter) << row.what;
    }
    row.check(dir, row.what);
  }
}

// A FIFO is written into as it is, and stays a FIFO.
TEST(PlotOutput, FifoIsWrittenIntoAndStaysAFifo) {
  TempDir dir;
  testfiles::writeFile(dir / "in.rez", program::golden("example1.rez"));
  ASSERT_EQ(mkfifo((dir / "pipe").c_str(), 0666), 0);
  // Held open for reading and writing, so that the program's open does not
  // wait and its picture (a few kilobytes) fits the pipe's buffer.
  const int held = open((dir / "pipe").c_str(), O_RDWR | O_NONBLOCK);
  ASSERT_GE(held, 0);
  const RunResult r = runPlot(dir, {"in.rez", "-o", "pipe"});
  EXPECT_EQ(status(r), 0) << r.err;
  std::string got;
  char chunk[4096];
  for (ssize_t n; (n = read(held, chunk, sizeof chunk)) > 0;) got.append(chunk, static_cast<std::size_t>(n));
  close(held);
  EXPECT_TRUE(isPicture(got)) << got.substr(0, 80);
  EXPECT_TRUE(S_ISFIFO(modeOf(dir / "pipe")));
  EXPECT_EQ(filesIn(dir.path()), (std::set<std::string>{"in.rez", "pipe"}));
}

// As root, -o /dev/null must write into the device, not put a file in its
// place.  Run where a replacement can do no harm: in a private mount
// namespace whose /dev/null is a device node of the test's own, bound over
// the system's.
TEST(PlotOutput, DevNullStaysTheDeviceForRoot) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root to make a device node and a mount namespace";
  TempDir dir;
  testfiles::writeFile(dir / "in.rez", program::golden("example1.rez"));
  if (mknod((dir / "null").c_str(), S_IFCHR | 0666, makedev(1, 3)) != 0)
    GTEST_SKIP() << "cannot make a device node here: " << std::strerror(errno);
  std::string plot;
  for (const std::string& word : program::programCommand({"in.rez", "-o", "/dev/null"}, ULPX_PLOT_PROGRAM))
    plot += "'" + word + "' ";
  const std::string script = "mount --bind '" + (dir / "null") + "' /dev/null || exit 99; " + plot +
                             "; echo \"status $?\"; stat -c %F /dev/null";
  RunOptions options;
  options.program = "unshare";
  options.hostTool = true;
  options.arguments = {"--mount", "--propagation", "private", "sh", "-c", script};
  const RunResult r = program::runProgram(dir.path(), "", options);
  if (status(r) == 99 || r.err.find("unshare:") != std::string::npos)
    GTEST_SKIP() << "no private mount namespace here: " << r.err;
  EXPECT_EQ(r.out, "status 0\ncharacter special file\n") << r.err;
  EXPECT_TRUE(S_ISCHR(modeOf(dir / "null")));
  EXPECT_EQ(filesIn(dir.path()), (std::set<std::string>{"in.rez", "null"}));
}

// Where the folder cannot be written, the old picture stays and nothing
// is left behind (run as nobody: root writes anywhere).
TEST(PlotOutput, UnwritableFolderLeavesTheOldPicture) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root to run as the user nobody";
  TempDir dir;
  testfiles::writeFile(dir / "in.rez", program::golden("example1.rez"));
  mkdir((dir / "shut").c_str(), 0777);
  writeOld(dir, "shut/out.svg", 0666);
  chmod((dir / "shut").c_str(), 0555);
  const RunResult r = runPlot(dir, {"in.rez", "-o", "shut/out.svg"}, true);
  EXPECT_EQ(status(r), 3) << r.err;
  EXPECT_EQ(r.err, "ulpexplore-plot: cannot write shut/out.svg: Permission denied\n");
  EXPECT_EQ(testfiles::readFile(dir / "shut/out.svg"), oldPicture);
  EXPECT_EQ(filesIn(dir / "shut"), std::set<std::string>{"out.svg"});
}

// A picture larger than the file-size limit is an error, not the end of the
// process by SIGXFSZ: the temporary file goes and the old picture stays.
TEST(PlotOutput, FileSizeLimitLeavesTheOldPicture) {
  TempDir dir;
  testfiles::writeFile(dir / "in.rez", program::golden("example1.rez"));
  writeOld(dir, "out.svg", 0644);
  RunOptions options;
  options.program = ULPX_PLOT_PROGRAM;
  options.arguments = {"in.rez", "-o", "out.svg"};
  options.limits = {{RLIMIT_FSIZE, 4096}};
  options.streamsThroughPipes = true;
  const RunResult r = program::runProgram(dir.path(), "", options);
  EXPECT_EQ(status(r), 3) << r.err << " signal " << r.signal;
  EXPECT_EQ(r.err, "ulpexplore-plot: cannot write out.svg: File too large\n");
  EXPECT_EQ(testfiles::readFile(dir / "out.svg"), oldPicture);
  EXPECT_EQ(filesIn(dir.path()), (std::set<std::string>{"in.rez", "out.svg"}));
}

// A signal that ends the process while the temporary file exists takes the
// file with it; the old output stays whole.  The replacement's steps are
// taken apart here so that the signal comes between them.
TEST(PlotOutput, TemporaryFileGoesWithTheSignalThatEndsTheProcess) {
  namespace os = textio::platform::output;
  for (int signal : {SIGINT, SIGTERM, SIGHUP}) {
    TempDir dir;
    writeOld(dir, "out.svg", 0644);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      os::OutputTarget target;
      os::TemporaryFile temporary;
      if (os::inspectTarget(dir / "out.svg", target) != 0 || os::createTemporaryBeside(target, temporary) != 0 ||
          os::writeTemporary(temporary, "half a picture") != 0)
        _exit(10);
      if (filesIn(dir.path()).size() != 2) _exit(11);  // the temporary file is there
      raise(signal);
      _exit(12);
    }
    int wstatus = 0;
    ASSERT_EQ(waitpid(child, &wstatus, 0), child);
    ASSERT_TRUE(WIFSIGNALED(wstatus)) << strsignal(signal) << ": exited with " << WEXITSTATUS(wstatus);
    EXPECT_EQ(WTERMSIG(wstatus), signal);
    EXPECT_EQ(filesIn(dir.path()), std::set<std::string>{"out.svg"}) << strsignal(signal);
    EXPECT_EQ(testfiles::readFile(dir / "out.svg"), oldPicture) << strsignal(signal);
  }
}

}  // namespace
