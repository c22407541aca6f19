// The key-pending test and the final key wait, run under a pseudo-terminal
// that the test makes: the child is a session leader with the pty as its
// controlling terminal, the parent types on the master side.
#include <atomic>
#include <cerrno>
#include <cstring>
#include <functional>
#include <string>
#include <thread>

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include "tests/support/output_testing.h"
#include "textio/testing/key_test.h"
#include "textio/units.h"

namespace {

using outputtest::ChildResult;
using outputtest::inChild;

// Lines from the child to the parent, and a go signal the other way.
class PtyChild {
 public:
  explicit PtyChild(const std::function<void(PtyChild&)>& body) {
    if (pipe(toParent_) != 0 || pipe(toChild_) != 0) throw std::runtime_error("pipe");
    pid_ = forkpty(&master_, nullptr, nullptr, nullptr);
    if (pid_ < 0) throw std::runtime_error("forkpty");
    if (pid_ == 0) {
      alarm(20);
      close(toParent_[0]);
      close(toChild_[1]);
      body(*this);
      _exit(0);
    }
    close(toParent_[1]);
    close(toChild_[0]);
  }
  ~PtyChild() {
    if (pid_ > 0) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
    close(master_);
  }

  // Child side.
  void say(const std::string& line) {
    std::string text = line + "\n";
    (void)!write(toParent_[1], text.data(), text.size());
  }
  void awaitGo() {
    char byte;
    (void)!read(toChild_[0], &byte, 1);
  }

  // Parent side.
  std::string hear(int timeoutMs = 5000) {
    std::string line;
    char byte;
    pollfd want{toParent_[0], POLLIN, 0};
    while (poll(&want, 1, timeoutMs) > 0 && read(toParent_[0], &byte, 1) == 1) {
      if (byte == '\n') return line;
      line += byte;
    }
    return line.empty() ? "<nothing>" : line;
  }
  void go() { (void)!write(toChild_[1], "g", 1); }
  void closeMaster() {
    close(master_);
    master_ = -1;
  }
  void type(const std::string& keys) { (void)!write(master_, keys.data(), keys.size()); }
  termios modes() {
    termios t{};
    tcgetattr(master_, &t);  // a pty pair shares one set of modes
    return t;
  }
  // What the terminal showed (echo included), without waiting.
  std::string shown() {
    std::string text;
    char chunk[256];
    pollfd want{master_, POLLIN, 0};
    while (poll(&want, 1, 50) > 0) {
      ssize_t n = read(master_, chunk, sizeof chunk);
      if (n <= 0) break;
      text.append(chunk, static_cast<std::size_t>(n));
    }
    return text;
  }
  int exitStatus() {
    int status = 0;
    waitpid(pid_, &status, 0);
    pid_ = -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  }

 private:
  int toParent_[2] = {-1, -1};
  int toChild_[2] = {-1, -1};
  int master_ = -1;
  pid_t pid_ = -1;
};

// The modes of the child's terminal once it has entered key mode, waiting
// for up to five seconds: a loaded machine may take its time.
termios keyModesSoon(PtyChild& child) {
  termios t = child.modes();
  for (int i = 0; i < 500 && (t.c_lflag & (ICANON | ECHO)) != 0; ++i) {
    usleep(10000);
    t = child.modes();
  }
  return t;
}

bool sameModes(const termios& a, const termios& b) {
  return a.c_iflag == b.c_iflag && a.c_oflag == b.c_oflag && a.c_cflag == b.c_cflag && a.c_lflag == b.c_lflag &&
         std::memcmp(a.c_cc, b.c_cc, sizeof a.c_cc) == 0;
}

termios terminalModes() {
  termios t{};
  tcgetattr(STDIN_FILENO, &t);
  return t;
}

// Whatever the terminal hands over within a second, without blocking
// longer; a line end shows as \n.
std::string readTerminal() {
  pollfd want{STDIN_FILENO, POLLIN, 0};
  char chunk[64];
  if (poll(&want, 1, 1000) <= 0) return "<none>";
  ssize_t n = read(STDIN_FILENO, chunk, sizeof chunk);
  if (n <= 0) return "<none>";
  std::string text;
  for (char c : std::string_view(chunk, static_cast<std::size_t>(n))) text += c == '\n' ? std::string("\\n") : std::string(1, c);
  return text;
}

// Retries the look for up to two seconds: the terminal passes typed input
// on asynchronously.
bool keyPendingSoon() {
  for (int i = 0; i < 200; ++i) {
    if (textio::keyPending()) return true;
    usleep(10000);
  }
  return false;
}

TEST(KeyPending, NoKeyIsFalseATypedLineIsTrueAndStaysReadable) {
  PtyChild child([](PtyChild& self) {
    self.say(textio::keyPending() ? "pending" : "none");
    self.awaitGo();
    self.say(keyPendingSoon() ? "pending" : "none");
    self.say(textio::keyPending() ? "still pending" : "gone");
    self.say("read " + readTerminal());
  });
  EXPECT_EQ(child.hear(), "none");
  child.type("y\n");
  child.go();
  EXPECT_EQ(child.hear(), "pending");
  EXPECT_EQ(child.hear(), "still pending");
  EXPECT_EQ(child.hear(), "read y\\n");
  EXPECT_EQ(child.exitStatus(), 0);
}

// The console is the terminal itself, not whatever standard input is.
TEST(KeyPending, LooksAtTheTerminalWhenStandardInputIsRedirected) {
  PtyChild child([](PtyChild& self) {
    int null = open("/dev/null", O_RDONLY);
    dup2(null, STDIN_FILENO);
    self.awaitGo();
    self.say(keyPendingSoon() ? "pending" : "none");
  });
  child.type("z\n");
  child.go();
  EXPECT_EQ(child.hear(), "pending");
  EXPECT_EQ(child.exitStatus(), 0);
}

TEST(KeyWait, BlocksInKeyModeWithoutEchoUntilAKeyAndRestoresTheModes) {
  PtyChild child([](PtyChild& self) {
    self.awaitGo();
    termios before = terminalModes();
    self.say("waiting");
    textio::waitForKey();
    self.say("done");
    self.say(sameModes(before, terminalModes()) ? "modes restored" : "modes changed");
    self.say("read " + readTerminal());
  });
  termios ordinary = child.modes();  // taken before the child may change them
  child.go();
  EXPECT_EQ(child.hear(), "waiting");
  termios during = keyModesSoon(child);
  EXPECT_EQ(during.c_lflag & (ICANON | ECHO), 0u);
  EXPECT_EQ(child.hear(100), "<nothing>") << "the wait ended without a key";
  child.type("k");
  EXPECT_EQ(child.hear(), "done");
  EXPECT_EQ(child.hear(), "modes restored");
  // The key is not consumed: back in line mode the terminal hands it over.
  EXPECT_EQ(child.hear(), "read k");
  EXPECT_EQ(child.exitStatus(), 0);
  EXPECT_TRUE(sameModes(ordinary, child.modes()));
  EXPECT_EQ(child.shown().find('k'), std::string::npos) << "the key was echoed";
}

TEST(KeyWait, KeyTypedBeforeTheWaitEndsItAtOnce) {
  PtyChild child([](PtyChild& self) {
    self.awaitGo();
    usleep(100000);  // let the terminal take the key in
    textio::waitForKey();
    self.say("done");
  });
  child.type("q");  // in line mode, no Enter: not yet offered to a reader
  child.go();
  EXPECT_EQ(child.hear(2000), "done");
  EXPECT_EQ(child.exitStatus(), 0);
}

// The console control thread ends the run during the wait: it restores the
// modes itself, and the terminal is left as it was.
TEST(KeyWait, RestoreFromAnotherThreadDuringTheWait) {
  PtyChild child([](PtyChild& self) {
    self.awaitGo();
    termios before = terminalModes();
    std::thread controller([&] {
      usleep(200000);
      textio::restoreConsole();
      self.say(sameModes(before, terminalModes()) ? "modes restored" : "modes changed");
      _exit(0);
    });
    controller.detach();
    textio::waitForKey();
    self.say("wait ended");
  });
  termios ordinary = child.modes();  // taken before the child may change them
  child.go();
  EXPECT_EQ(child.hear(), "modes restored");
  EXPECT_EQ(child.exitStatus(), 0);
  EXPECT_TRUE(sameModes(ordinary, child.modes()));
}

TEST(KeyWait, EndRunRestoresTheModes) {
  PtyChild child([](PtyChild& self) {
    self.awaitGo();
    std::thread ender([] {
      usleep(200000);
      textio::endRun();
    });
    ender.detach();
    self.say("waiting");
    textio::waitForKey();
  });
  termios ordinary = child.modes();  // taken before the child may change them
  child.go();
  EXPECT_EQ(child.hear(), "waiting");
  EXPECT_EQ(child.exitStatus(), 0);
  EXPECT_TRUE(sameModes(ordinary, child.modes()));
}

// The terminal closed during the wait (its master side gone, nothing else
// holding it): no key can come, and the wait says so instead of taking the
// hang-up for a key.
TEST(KeyWait, TerminalClosedDuringTheWaitEndsItAsClosed) {
  PtyChild child([](PtyChild& self) {
    signal(SIGHUP, SIG_IGN);  // the hang-up signal would end this child first
    self.awaitGo();
    self.say("waiting");
    const textio::KeyWaitEnd end = textio::waitForKey();
    self.say(end == textio::KeyWaitEnd::consoleClosed ? "closed"
             : end == textio::KeyWaitEnd::keyPending  ? "key"
                                                       : "no console");
  });
  child.go();
  EXPECT_EQ(child.hear(), "waiting");
  keyModesSoon(child);
  child.closeMaster();
  EXPECT_EQ(child.hear(), "closed");
  EXPECT_EQ(child.exitStatus(), 0);
}

// A key ends the wait as a key.
TEST(KeyWait, KeyEndsTheWaitAsAKey) {
  PtyChild child([](PtyChild& self) {
    self.awaitGo();
    self.say(textio::waitForKey() == textio::KeyWaitEnd::keyPending ? "key" : "not a key");
  });
  child.go();
  keyModesSoon(child);
  child.type("k");
  EXPECT_EQ(child.hear(), "key");
  EXPECT_EQ(child.exitStatus(), 0);
}

// Runs from scripts, cron or CI have no terminal: no key, and no wait.
TEST(KeyWait, WithoutATerminalNothingIsPendingAndTheWaitReturns) {
  ChildResult r = inChild([] {
    if (setsid() < 0) return std::string("setsid");
    std::string said = textio::keyPending() ? "pending" : "none";
    const bool noConsole = textio::waitForKey() == textio::KeyWaitEnd::noConsole;
    return said + (noConsole ? " returned: no console" : " returned");
  });
  EXPECT_EQ(r.exitStatus, 0);
  EXPECT_EQ(r.said, "none returned: no console");
}

}  // namespace
