// The console's input queue as the key wait sees it: events put into the
// queue here (WriteConsoleInput), the key-pending test that finds a key
// press among them without taking anything out, the key wait, and the key
// mode with its way back.  Needs a console: under Wine, a terminal.
#include <gtest/gtest.h>
#include <windows.h>

#include <string>
#include <vector>

#include "tests/windows/key_events.h"
#include "textio/platform/platform.h"

namespace {

namespace platform = textio::platform;


// Position, buttons and modifier state stay zero from the value initialisation. What matters to
// the cases below is that this is an event which is no key event.
INPUT_RECORD mouseMove() {
  INPUT_RECORD event{};
  event.EventType = MOUSE_EVENT;
  event.Event.MouseEvent.dwEventFlags = MOUSE_MOVED;
  return event;
}

// Each test gets its own handle to the console and an empty queue. The queue belongs to the
// console and outlives the handle, so it is flushed before and after every test.
class ConsoleQueue : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(platform::openConsoleDevice(console_), 0) << "a console that cannot be opened";
    // Success together with noHandle means there is no console, which skips the test instead of
    // failing it. TearDown still runs after a skip and returns early on the same value.
    if (console_ == platform::noHandle) GTEST_SKIP() << "no console (under Wine: not run under a terminal)";
    // A console just made may still be queueing what its terminal sent at
    // the start: wait until the queue has stayed empty for a moment.
    for (int quiet = 0, round = 0; quiet < 5 && round < 100; ++round) {
      // The count is taken before the flush, so an event that came during the last sleep sets
      // quiet back to 0. Five empty looks in a row end the loop after about 100 ms; 100 rounds,
      // about 2 s, are the limit.
      quiet = queued() == 0 ? quiet + 1 : 0;
      FlushConsoleInputBuffer(queue());
      Sleep(20);
    }
    ASSERT_EQ(queued(), 0u) << "the console keeps queueing events of its own";
  }
  void TearDown() override {
    if (console_ == platform::noHandle) return;
    FlushConsoleInputBuffer(queue());
    platform::closeHandle(console_);
  }
  HANDLE queue() const { return reinterpret_cast<HANDLE>(console_); }
  void put(const std::vector<INPUT_RECORD>& events) {
    DWORD written = 0;
    ASSERT_TRUE(WriteConsoleInputA(queue(), events.data(), static_cast<DWORD>(events.size()), &written));
    ASSERT_EQ(written, events.size());
  }
  DWORD queued() const {
    DWORD count = 0;
    GetNumberOfConsoleInputEvents(queue(), &count);
    return count;
  }
  std::string describeQueue() const {
    // Peeking leaves the events queued. At most 64 are described, and a failed call leaves got at
    // 0 and the text empty.
    INPUT_RECORD events[64];
    DWORD got = 0;
    PeekConsoleInputA(queue(), events, 64, &got);
    std::string text;
    for (DWORD i = 0; i < got; ++i) {
      text += "\n type " + std::to_string(events[i].EventType);
      // Event is a union, so its key fields mean something for this type only.
      if (events[i].EventType == KEY_EVENT)
        text += " down " + std::to_string(events[i].Event.KeyEvent.bKeyDown) + " vk " +
                std::to_string(events[i].Event.KeyEvent.wVirtualKeyCode) + " char " +
                std::to_string(static_cast<int>(events[i].Event.KeyEvent.uChar.AsciiChar)) + " state " +
                std::to_string(events[i].Event.KeyEvent.dwControlKeyState);
    }
    return text;
  }
  platform::Handle console_ = platform::noHandle;
};

struct QueueCase {
  const char* what;
  std::vector<INPUT_RECORD> events;
  bool pending;
};

TEST_F(ConsoleQueue, KeyPressAmongTheEventsIsPendingAndStaysQueued) {
  const QueueCase cases[] = {
      {"empty queue", {}, false},
      {"a release and a mouse move", {keyEvent(false, 'A', 'a'), mouseMove()}, false},
      {"Shift alone", {keyEvent(true, VK_SHIFT, 0)}, false},
      {"a letter after a release", {keyEvent(false, 'A', 'a'), keyEvent(true, 'B', 'b')}, true},
      {"F5 behind a mouse move", {mouseMove(), keyEvent(true, VK_F5, 0)}, true},
      {"Enter", {keyEvent(true, VK_RETURN, '\r')}, true},
  };
  for (const QueueCase& c : cases) {
    SCOPED_TRACE(c.what);
    // The previous case's events are still queued, since the pending test must not remove them.
    FlushConsoleInputBuffer(queue());
    put(c.events);
    EXPECT_EQ(platform::consoleKeyPending(console_), c.pending);
    EXPECT_EQ(queued(), c.events.size()) << "the test took events out of the queue" << describeQueue();
  }
}

TEST_F(ConsoleQueue, KeyWaitEndsOnAQueuedKeyPress) {
  // The release stands in front, so the wait has to look past it to the press. The count of 2
  // afterwards shows that neither event was consumed.
  put({keyEvent(false, 'A', 'a'), keyEvent(true, 'Z', 'z')});
  EXPECT_EQ(platform::awaitKey(console_), platform::ConsoleWait::keyPending);
  EXPECT_EQ(queued(), 2u);
}

TEST_F(ConsoleQueue, KeyModeDropsLineInputAndEchoAndComesBack) {
  DWORD before = 0;
  ASSERT_TRUE(GetConsoleMode(queue(), &before));
  // Queued before the mode changes, so that the pending check further down can show that entering
  // key mode does not discard typed keys.
  put({keyEvent(true, 'Q', 'q')});
  ASSERT_TRUE(platform::enterKeyMode(console_));
  DWORD during = 0;
  ASSERT_TRUE(GetConsoleMode(queue(), &during));
  EXPECT_EQ(during & (ENABLE_LINE_INPUT | ENABLE_ECHO_INPUT), 0u);
  EXPECT_EQ(during & ENABLE_PROCESSED_INPUT, before & ENABLE_PROCESSED_INPUT) << "Ctrl-C must stay an event";
  EXPECT_TRUE(platform::consoleKeyPending(console_)) << "a key typed before the mode changed is kept";
  platform::restoreSavedModes(console_);
  DWORD after = 0;
  ASSERT_TRUE(GetConsoleMode(queue(), &after));
  // The whole mode word is compared, so a flag changed besides line input and echo must come back
  // as well.
  EXPECT_EQ(after, before);
}

TEST_F(ConsoleQueue, TheConsoleIsATerminal) {
  EXPECT_TRUE(platform::isTerminal(console_));
  EXPECT_EQ(platform::consoleState(console_), platform::ConsoleState::terminal);
  EXPECT_EQ(platform::inputKind(console_), platform::InputKind::terminal);
}

}  // namespace
