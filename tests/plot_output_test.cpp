// Where the picture program may write: -o onto every kind of thing a name
// can stand for (missing, a file, a link, a FIFO, a directory, the input
// itself, /dev/null as root, "-"), each row checking the status, the
// message and what is left in the folder; files of other users and files
// the runner may not write, with their owner, group and mode; names as
// long as a folder takes; and the temporary file of a replacement removed
// when any deadly signal ends the process.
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

// Every signal whose default ends the process, while the temporary file
// exists, takes the file with it, and the process still dies of that
// signal; the old output stays whole.  A signal that the parent ignores
// (as nohup ignores SIGHUP) stays ignored.  The replacement's steps are
// taken apart here so that the signal comes between them.
TEST(PlotOutput, TemporaryFileGoesWithEverySignalThatEndsTheProcess) {
  namespace os = textio::platform::output;
  struct Row {
    int signal;
    bool ignoredByTheParent;
  };
  std::vector<Row> rows;
  for (int signal : {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGUSR1, SIGUSR2, SIGALRM, SIGVTALRM, SIGPROF, SIGXCPU,
                     SIGPIPE, SIGIO, SIGPWR, SIGSTKFLT, SIGSYS, SIGTRAP, SIGABRT, SIGSEGV, SIGBUS, SIGFPE, SIGILL})
    rows.push_back({signal, false});
  rows.push_back({SIGRTMIN, false});
  rows.push_back({SIGRTMIN + 1, false});
  rows.push_back({SIGHUP, true});
  for (const Row& row : rows) {
    const std::string what = std::string(strsignal(row.signal)) + (row.ignoredByTheParent ? ", ignored" : "");
    TempDir dir;
    writeOld(dir, "out.svg", 0644);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      const rlimit noCore{0, 0};
      setrlimit(RLIMIT_CORE, &noCore);
      if (row.ignoredByTheParent) std::signal(row.signal, SIG_IGN);
      os::OutputTarget target;
      os::TemporaryFile temporary;
      if (os::inspectTarget(dir / "out.svg", target) != 0 || os::createTemporaryBeside(target, temporary) != 0 ||
          os::writeTemporary(temporary, "half a picture") != 0)
        _exit(10);
      if (filesIn(dir.path()).size() != 2) _exit(11);  // the temporary file is there
      raise(row.signal);
      if (!row.ignoredByTheParent) _exit(12);
      if (filesIn(dir.path()).size() != 2) _exit(13);  // still there: the run goes on
      os::discardTemporary(temporary);
      _exit(0);
    }
    int wstatus = 0;
    ASSERT_EQ(waitpid(child, &wstatus, 0), child);
    if (row.ignoredByTheParent) {
      EXPECT_TRUE(WIFEXITED(wstatus) && WEXITSTATUS(wstatus) == 0) << what << ": " << wstatus;
    } else {
      ASSERT_TRUE(WIFSIGNALED(wstatus)) << what << ": exited with " << WEXITSTATUS(wstatus);
      EXPECT_EQ(WTERMSIG(wstatus), row.signal) << what;
    }
    EXPECT_EQ(filesIn(dir.path()), std::set<std::string>{"out.svg"}) << what;
    EXPECT_EQ(testfiles::readFile(dir / "out.svg"), oldPicture) << what;
  }
}

struct Ownership {
  uid_t owner;
  gid_t group;
  mode_t mode;  // permission bits
  ino_t inode;
};

Ownership ownershipOf(const std::string& path) {
  struct stat st {};
  if (stat(path.c_str(), &st) != 0) return {};
  return {st.st_uid, st.st_gid, st.st_mode & 07777, st.st_ino};
}

constexpr uid_t nobody = 65534;
constexpr gid_t nogroup = 65534;

// -o replaces only a file that the runner could open for writing, and the
// picture keeps the old file's owner, group and mode; where the runner
// cannot give the owner or group to a new file, the picture is written
// into the old one (its inode stays).  Run as nobody (root may write
// anything) and as root.
TEST(PlotOutput, ReplacesOnlyWhatItsRunnerMayWriteAndKeepsTheOwner) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root to give files away and to run as the user nobody";
  const std::string refused = "ulpexplore-plot: cannot write out.svg: Permission denied\n";
  struct Row {
    const char* what;
    bool asNobody;
    Ownership before;  // inode unused
    mode_t folderMode;
    int status;
    std::string err;
    bool replaced;  // the picture is there, with the old file's owner, group and mode
    bool inPlace;   // written into the old file
  };
  const Row rows[] = {
      {"a user's own read-only file is refused", true, {nobody, nogroup, 0444, 0}, 0777, 3, refused, false, false},
      {"root's private file in a folder all may write is refused", true, {0, 0, 0600, 0}, 0777, 3, refused, false,
       false},
      {"root's private file in /tmp's kind of folder is refused", true, {0, 0, 0600, 0}, 01777, 3, refused, false,
       false},
      {"root's file that all may write is written into and stays root's", true, {0, 0, 0666, 0}, 0777, 0, "", true,
       true},
      {"the same in /tmp's kind of folder", true, {0, 0, 0646, 0}, 01777, 0, "", true, true},
      {"a user's own file of a group not theirs keeps the group", true, {nobody, 0, 0660, 0}, 0777, 0, "", true,
       true},
      {"a user's own file is replaced whole", true, {nobody, nogroup, 0604, 0}, 0777, 0, "", true, false},
      {"as root, a user's file is replaced and stays theirs", false, {nobody, nogroup, 0640, 0}, 0755, 0, "", true,
       false},
      {"as root, set-ID bits stay once the owner is given back", false, {nobody, nogroup, 06750, 0}, 0755, 0, "",
       true, false},
      {"as root, a read-only file is replaced (root may write it)", false, {0, 0, 0444, 0}, 0755, 0, "", true,
       false},
  };
  for (const Row& row : rows) {
    TempDir dir;
    testfiles::writeFile(dir / "in.rez", program::golden("example1.rez"));
    writeOld(dir, "out.svg", row.before.mode);
    ASSERT_EQ(chown((dir / "out.svg").c_str(), row.before.owner, row.before.group), 0) << row.what;
    ASSERT_EQ(chmod((dir / "out.svg").c_str(), row.before.mode), 0) << row.what;  // chown clears set-ID bits
    chmod(dir.path().c_str(), row.folderMode);
    const Ownership before = ownershipOf(dir / "out.svg");
    const RunResult r = runPlot(dir, {"in.rez", "-o", "out.svg"}, row.asNobody);
    EXPECT_EQ(status(r), row.status) << row.what << ": " << r.err;
    EXPECT_EQ(r.err, row.err) << row.what;
    const std::string content = testfiles::readFile(dir / "out.svg");
    if (row.replaced) {
      EXPECT_TRUE(isPicture(content)) << row.what << ": " << content.substr(0, 40);
    } else {
      EXPECT_EQ(content, oldPicture) << row.what;
    }
    const Ownership after = ownershipOf(dir / "out.svg");
    EXPECT_EQ(after.owner, before.owner) << row.what;
    EXPECT_EQ(after.group, before.group) << row.what;
    EXPECT_EQ(after.mode, before.mode) << std::oct << row.what << ": " << after.mode;
    if (row.replaced) {
      EXPECT_EQ(after.inode == before.inode, row.inPlace) << row.what;
    }
    EXPECT_EQ(filesIn(dir.path()), (std::set<std::string>{"in.rez", "out.svg"})) << row.what;
  }
}

// The temporary name does not grow with the output's: a name as long as a
// folder takes (255 bytes) is written and replaced, and one byte more is
// the system's refusal, before anything is made.
TEST(PlotOutput, NamesAsLongAsTheFolderTakes) {
  struct Row {
    std::size_t length;
    bool existing;
    int status;
  };
  const Row rows[] = {{248, false, 0}, {249, false, 0}, {255, false, 0}, {255, true, 0}, {256, false, 3}};
  for (const Row& row : rows) {
    const std::string name = std::string(row.length - 4, 'n') + ".svg";
    const std::string what = std::to_string(row.length) + (row.existing ? " bytes, existing" : " bytes");
    TempDir dir;
    testfiles::writeFile(dir / "in.rez", program::golden("example1.rez"));
    if (row.existing) writeOld(dir, name, 0640);
    const RunResult r = runPlot(dir, {"in.rez", "-o", name});
    EXPECT_EQ(status(r), row.status) << what << ": " << r.err;
    if (row.status == 0) {
      EXPECT_EQ(r.err, "") << what;
      EXPECT_TRUE(isPicture(testfiles::readFile(dir / name))) << what;
      EXPECT_EQ(filesIn(dir.path()), (std::set<std::string>{"in.rez", name})) << what;
      if (row.existing) {
        EXPECT_EQ(modeOf(dir / name) & 07777, 0640u) << what;
      }
    } else {
      EXPECT_EQ(r.err, "ulpexplore-plot: cannot write " + name + ": File name too long\n") << what;
      EXPECT_EQ(filesIn(dir.path()), std::set<std::string>{"in.rez"}) << what;
    }
  }
}

// "-o -" is standard output, as "-" is standard input for the results
// file; with --summary, which writes there too, it is refused.  A file
// named "-" is still reachable as "./-".
TEST(PlotOutput, DashIsStandardOutput) {
  const std::string usage = "Usage: ulpexplore-plot [-o OUT.svg] [--summary] [--html] FILE.rez | -\n";
  struct Row {
    std::vector<std::string> arguments;
    int status;
    std::string outStart, err;
    std::set<std::string> filesAfter;  // a file "-" holds the picture
  };
  const Row rows[] = {
      {{"in.rez", "-o", "-"}, 0, "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<svg ", "", {"in.rez"}},
      {{"-o", "-", "--html", "in.rez"}, 0, "<!DOCTYPE html>\n", "", {"in.rez"}},
      {{"--summary", "in.rez", "-o", "-"}, 2, "",
       "ulpexplore-plot: --summary and '-o -' would both write to standard output\n" + usage, {"in.rez"}},
      {{"in.rez", "-o", "-", "-o", "out.svg"}, 2, "", "ulpexplore-plot: option '-o' given twice\n" + usage,
       {"in.rez"}},
      {{"in.rez", "-o", "./-"}, 0, "", "", {"in.rez", "-"}},
  };
  for (const Row& row : rows) {
    std::string what;
    for (const std::string& a : row.arguments) what += "'" + a + "' ";
    TempDir dir;
    testfiles::writeFile(dir / "in.rez", program::golden("example1.rez"));
    const RunResult r = runPlot(dir, row.arguments);
    EXPECT_EQ(status(r), row.status) << what << r.err;
    EXPECT_EQ(r.err, row.err) << what;
    if (row.outStart.empty()) {
      EXPECT_EQ(r.out, "") << what;
    } else {
      EXPECT_EQ(r.out.substr(0, row.outStart.size()), row.outStart) << what;
    }
    EXPECT_EQ(filesIn(dir.path()), row.filesAfter) << what;
    if (row.filesAfter.count("-") != 0) {
      EXPECT_TRUE(isPicture(testfiles::readFile(dir / "-"))) << what;
    }
  }
}

}  // namespace
