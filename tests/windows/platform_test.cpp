// The Windows layer on its own: which console events count as a key press,
// the results file's open with its sharing rules (a second run beside a
// first), its flush and close, writes that keep every byte as it is, the
// end of file, the full path, the system's error texts and the traceback's
// modules.
#include <gtest/gtest.h>
#include <windows.h>

#include <cstdint>
#include <string>
#include <string_view>

#include "tests/windows/key_events.h"
#include "textio/platform/platform.h"
#include "textio/platform/win32/console_keys.h"

namespace {

namespace platform = textio::platform;

// A fresh directory of the test's own, removed with its files at the end.
class ScratchDirectory {
 public:
  // The process id keeps test programs running at the same time apart, and the tick count
  // separates runs that get the same id. GetTempPathA ends its answer with a backslash, so none is
  // added after base.
  ScratchDirectory() {
    char base[MAX_PATH];
    GetTempPathA(MAX_PATH, base);
    path_ = std::string(base) + "ulpx-" + std::to_string(GetCurrentProcessId()) + "-" +
            std::to_string(GetTickCount64());
    CreateDirectoryA(path_.c_str(), nullptr);
  }
  // RemoveDirectoryA takes only an empty directory, so the files go first. The walk also yields
  // "." and "..", on which DeleteFileA fails without effect. Tests close their handles before this
  // runs, because a file held open without delete sharing could not be deleted.
  ~ScratchDirectory() {
    WIN32_FIND_DATAA found;
    HANDLE walk = FindFirstFileA((path_ + "\\*").c_str(), &found);
    if (walk != INVALID_HANDLE_VALUE) {
      do {
        const std::string file = path_ + "\\" + found.cFileName;
        // DeleteFileA refuses a file with the read-only attribute, which one of the tests below
        // sets on its file.
        SetFileAttributesA(file.c_str(), FILE_ATTRIBUTE_NORMAL);
        DeleteFileA(file.c_str());
      } while (FindNextFileA(walk, &found));
      // An open search handle keeps the directory in use, so it is closed before the directory is
      // removed.
      FindClose(walk);
    }
    RemoveDirectoryA(path_.c_str());
  }
  // The name is appended as it stands. An empty one gives the directory's own path with a trailing
  // backslash, which the refusal cases use.
  std::string file(std::string_view name) const { return path_ + "\\" + std::string(name); }

 private:
  std::string path_;
};

// Reads the file through the system's own calls, independent of the layer under test.
std::string contentOf(const std::string& path) {
  // Write sharing is needed because several tests look at the file while their writing handle is
  // still open; without it this open would be refused with a sharing violation.
  HANDLE file = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                            0, nullptr);
  // Differs from the empty string that an existing file of no bytes gives, so a test can tell the
  // two apart.
  if (file == INVALID_HANDLE_VALUE) return "<missing>";
  // Blocks are appended by their byte count, so NUL bytes in the file survive into the string.
  std::string content;
  char block[4096];
  DWORD got = 0;
  while (ReadFile(file, block, sizeof block, &got, nullptr) && got > 0) content.append(block, got);
  CloseHandle(file);
  return content;
}

// --- the key-pending test's events ------------------------------------------

INPUT_RECORD otherEvent(WORD type) {
  // The rest of the record is zero; the event type alone has to rule these out.
  INPUT_RECORD event{};
  event.EventType = type;
  return event;
}

struct EventCase {
  const char* what;
  INPUT_RECORD event;
  bool counts;
};

// The rule is tried on bare records, without a console. A key going down counts by its character,
// or without one by having an extended code. Ctrl-@ is the special case: its character is NUL, the
// same value as no character, yet it counts, while Ctrl-Shift-F13 with the same zero does not.
TEST(ConsoleKeys, KeyDownWithACharacterOrAnExtendedCodeCounts) {
  const EventCase cases[] = {
      {"letter", keyEvent(true, 'A', 'a'), true},
      {"shifted letter", keyEvent(true, 'A', 'A', SHIFT_PRESSED), true},
      {"digit", keyEvent(true, '7', '7'), true},
      {"punctuation", keyEvent(true, VK_OEM_PERIOD, '.'), true},
      {"space", keyEvent(true, VK_SPACE, ' '), true},
      {"Enter", keyEvent(true, VK_RETURN, '\r'), true},
      {"Escape", keyEvent(true, VK_ESCAPE, '\x1b'), true},
      {"Backspace", keyEvent(true, VK_BACK, '\b'), true},
      {"Tab", keyEvent(true, VK_TAB, '\t'), true},
      {"Ctrl-A", keyEvent(true, 'A', '\x01', LEFT_CTRL_PRESSED), true},
      {"Ctrl-@, whose character is NUL", keyEvent(true, '2', 0, RIGHT_CTRL_PRESSED | SHIFT_PRESSED), true},
      {"Ctrl-Shift-F13 (no character, no extended code)", keyEvent(true, VK_F13, 0, LEFT_CTRL_PRESSED | SHIFT_PRESSED), false},
      {"F1", keyEvent(true, VK_F1, 0), true},
      {"F12", keyEvent(true, VK_F12, 0), true},
      {"Home", keyEvent(true, VK_HOME, 0, ENHANCED_KEY), true},
      {"End", keyEvent(true, VK_END, 0, ENHANCED_KEY), true},
      {"left arrow", keyEvent(true, VK_LEFT, 0, ENHANCED_KEY), true},
      {"right arrow", keyEvent(true, VK_RIGHT, 0, ENHANCED_KEY), true},
      {"up arrow", keyEvent(true, VK_UP, 0, ENHANCED_KEY), true},
      {"down arrow", keyEvent(true, VK_DOWN, 0, ENHANCED_KEY), true},
      {"Page Up", keyEvent(true, VK_PRIOR, 0), true},
      {"Page Down", keyEvent(true, VK_NEXT, 0), true},
      {"Insert", keyEvent(true, VK_INSERT, 0), true},
      {"Delete", keyEvent(true, VK_DELETE, 0), true},
      {"Alt-X", keyEvent(true, 'X', 0, LEFT_ALT_PRESSED), true},
      {"right Alt-F5", keyEvent(true, VK_F5, 0, RIGHT_ALT_PRESSED), true},
      {"letter released", keyEvent(false, 'A', 'a'), false},
      {"F1 released", keyEvent(false, VK_F1, 0), false},
      {"Shift alone", keyEvent(true, VK_SHIFT, 0, SHIFT_PRESSED), false},
      {"Ctrl alone", keyEvent(true, VK_CONTROL, 0, LEFT_CTRL_PRESSED), false},
      {"Alt alone", keyEvent(true, VK_MENU, 0, LEFT_ALT_PRESSED), false},
      {"Caps Lock", keyEvent(true, VK_CAPITAL, 0, CAPSLOCK_ON), false},
      {"Num Lock", keyEvent(true, VK_NUMLOCK, 0, NUMLOCK_ON), false},
      {"F13 (no extended code listed)", keyEvent(true, VK_F13, 0), false},
      {"mouse", otherEvent(MOUSE_EVENT), false},
      {"focus", otherEvent(FOCUS_EVENT), false},
      {"window size", otherEvent(WINDOW_BUFFER_SIZE_EVENT), false},
      {"menu", otherEvent(MENU_EVENT), false},
  };
  // An expectation, not an assertion, so one failing row does not hide the rows after it; the
  // label tells which row it was.
  for (const EventCase& c : cases)
    EXPECT_EQ(textio::platform::win32::countsAsKeyPress(c.event), c.counts) << c.what;
}

// --- the results file ---------------------------------------------------------

// The flush and the close answer with the system's error, never a silent
// success: a handle that may not write cannot be flushed, and a handle
// already closed cannot be closed again.
TEST(ResultsFileClose, FlushAndCloseGiveTheSystemsAnswer) {
  ScratchDirectory dir;
  const std::string path = dir.file("stored.rez");
  platform::Handle handle = platform::noHandle;
  ASSERT_EQ(platform::openForWriting(path.c_str(), handle), 0);
  ASSERT_EQ(platform::writeAt(handle, "x\r\n", 3, 0), 0);
  EXPECT_EQ(platform::flushToStorage(handle), 0);
  EXPECT_EQ(platform::closeHandle(handle), 0);
  EXPECT_EQ(contentOf(path), "x\r\n");
  // contentOf has opened and closed a handle of its own since the first close. Even if the system
  // gave it the same value, that value is closed again by now.
  EXPECT_NE(platform::closeHandle(handle), 0) << "a closed handle closed again";

  ASSERT_EQ(platform::openForReading(path.c_str(), handle), 0);
  // Flushing needs write access, which a handle opened for reading lacks. The exact code is
  // compared, so the system's error has to come through unchanged.
  EXPECT_EQ(platform::flushToStorage(handle), ERROR_ACCESS_DENIED);
  EXPECT_EQ(platform::closeHandle(handle), 0);
}

TEST(ResultsFileOpen, CreatesAMissingFileAndKeepsAnExistingOne) {
  ScratchDirectory dir;
  const std::string path = dir.file("new.rez");
  platform::Handle handle = platform::noHandle;
  ASSERT_EQ(platform::openForWriting(path.c_str(), handle), 0);
  EXPECT_TRUE(platform::isRegularFile(handle));
  platform::closeHandle(handle);
  // An empty string, not "<missing>", shows that the open alone created the file.
  EXPECT_EQ(contentOf(path), "");

  const std::string old = dir.file("old.rez");
  // Opened without sharing, so this handle must be closed before the layer opens the file, or that
  // open would be refused.
  HANDLE seed = CreateFileA(old.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, 0, nullptr);
  DWORD written = 0;
  WriteFile(seed, "kept", 4, &written, nullptr);
  CloseHandle(seed);
  ASSERT_EQ(platform::openForWriting(old.c_str(), handle), 0);
  platform::closeHandle(handle);
  // Nothing was written through the layer, so the four bytes survive only if opening for writing
  // does not truncate.
  EXPECT_EQ(contentOf(old), "kept");
}

// A second run on a file that the first still has open: refused for
// writing as held elsewhere, opened for reading beside the first, and the
// first's writes go on.
TEST(ResultsFileOpen, SecondRunBesideTheFirstGetsTheFileForReadingOnly) {
  ScratchDirectory dir;
  const std::string path = dir.file("shared.rez");
  platform::Handle first = platform::noHandle;
  ASSERT_EQ(platform::openForWriting(path.c_str(), first), 0);
  platform::Handle second = platform::noHandle;
  // The code is kept because classifyOpenRefusal works on the number the open returned, not on the
  // handle.
  const platform::ErrorCode refusal = platform::openForWriting(path.c_str(), second);
  ASSERT_NE(refusal, 0);
  EXPECT_EQ(platform::classifyOpenRefusal(refusal), platform::OpenRefusal::heldElsewhere) << refusal;
  // The same file opens once only reading is asked for, so the first handle's sharing lets readers
  // in.
  ASSERT_EQ(platform::openForReading(path.c_str(), second), 0);
  // Written while the second handle is open: the reader must not block the first run's writes.
  EXPECT_EQ(platform::writeAt(first, "first\r\n", 7, 0), 0);
  // The handle has read access only, so the write must return an error; the content check at the
  // end confirms that "first" was not overwritten.
  EXPECT_NE(platform::writeAt(second, "second", 6, 0), 0) << "a read-only handle took a write";
  platform::closeHandle(second);
  platform::closeHandle(first);
  EXPECT_EQ(contentOf(path), "first\r\n");
}

TEST(ResultsFileOpen, ReadOnlyFileIsRefusedForWritingAndOpenedForReading) {
  ScratchDirectory dir;
  const std::string path = dir.file("locked.rez");
  HANDLE seed = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, 0, nullptr);
  DWORD written = 0;
  WriteFile(seed, "old", 3, &written, nullptr);
  CloseHandle(seed);
  // Set only after the content is written and the seed handle closed, so that the attribute is the
  // one reason left for a refusal.
  ASSERT_TRUE(SetFileAttributesA(path.c_str(), FILE_ATTRIBUTE_READONLY));
  platform::Handle handle = platform::noHandle;
  const platform::ErrorCode refusal = platform::openForWriting(path.c_str(), handle);
  // Where the attribute does not stop the open, there is no refusal to classify. The handle is
  // closed before the skip leaves the test, so that the directory can still be cleaned up.
  if (refusal == 0) {
    platform::closeHandle(handle);
    GTEST_SKIP() << "this system opened a read-only file for writing (Wine run by root maps the attribute "
                    "to file modes, which root passes)";
  }
  // Must be told apart from a file held by another run, although in both cases the file exists and
  // can still be read.
  EXPECT_EQ(platform::classifyOpenRefusal(refusal), platform::OpenRefusal::accessDenied) << refusal;
  ASSERT_EQ(platform::openForReading(path.c_str(), handle), 0);
  platform::closeHandle(handle);
  EXPECT_EQ(contentOf(path), "old");
}

// The name is an owned string because the paths are put together at run time from the scratch
// directory.
struct RefusalCase {
  const char* what;
  std::string name;
  platform::OpenRefusal expected;
};

TEST(ResultsFileOpen, RefusalsAreToldApart) {
  ScratchDirectory dir;
  // In the first row the folder in front of the file does not exist, in the second "<" is not
  // allowed in a Windows file name, and in the third the path names the scratch directory itself.
  const RefusalCase cases[] = {
      {"missing directory", dir.file("no such folder\\x.rez"), platform::OpenRefusal::missingDirectory},
      {"invalid character", dir.file("a<b.rez"), platform::OpenRefusal::badName},
      {"a directory", dir.file(""), platform::OpenRefusal::accessDenied},
  };
  for (const RefusalCase& c : cases) {
    platform::Handle handle = platform::noHandle;
    const platform::ErrorCode refusal = platform::openForWriting(c.name.c_str(), handle);
    // An open that succeeds leaves no error to classify, so the test stops here.
    ASSERT_NE(refusal, 0) << c.what;
    EXPECT_EQ(platform::classifyOpenRefusal(refusal), c.expected) << c.what << ": error " << refusal;
  }
}

// --- writes and the end of file -------------------------------------------------

TEST(FileWrites, BytesAreKeptAsTheyAreAndTheEndIsSetWhereAsked) {
  ScratchDirectory dir;
  const std::string path = dir.file("bytes.rez");
  platform::Handle handle = platform::noHandle;
  ASSERT_EQ(platform::openForWriting(path.c_str(), handle), 0);
  // The length is given because the literal holds a NUL, at which a plain C string would end: 4
  // letters, CR LF, a lone LF, a lone CR, 0x1A, NUL and 3 letters make 13. These are the bytes a
  // text-mode stream could translate or take for the end of the file.
  const std::string record = std::string("line\r\n\n\r\x1a\0end", 13);
  ASSERT_EQ(platform::writeAt(handle, record.data(), record.size(), 0), 0);
  // Two bytes at offset 2 turn "line" into "liXY"; what lies behind them must stay, as a
  // positioned write does not shorten the file.
  ASSERT_EQ(platform::writeAt(handle, "XY", 2, 2), 0);
  // The NUL is added as a string of its own, since inside the literal it would cut off "end".
  EXPECT_EQ(contentOf(path), "liXY\r\n\n\r\x1a" + std::string(1, '\0') + "end");
  // Cuts the 13 bytes to the first 4.
  ASSERT_EQ(platform::setEndOfFile(handle, 4), 0);
  EXPECT_EQ(contentOf(path), "liXY");
  // The end set again after further writes, and a stream write at the
  // handle's own position (where the end was set).
  ASSERT_EQ(platform::writeStream(handle, "\r\n", 2), 0);
  EXPECT_EQ(contentOf(path), "liXY\r\n");
  platform::closeHandle(handle);
}

TEST(FileWrites, PiecesArriveInOrder) {
  ScratchDirectory dir;
  const std::string path = dir.file("pieces.txt");
  platform::Handle handle = platform::noHandle;
  ASSERT_EQ(platform::openForWriting(path.c_str(), handle), 0);
  const std::string large(30000, 'L');  // beyond the joining buffer
  // The empty piece in the middle must add nothing and must not stop the output.
  const platform::Bytes pieces[] = {{"a", 1}, {"\r\n", 2}, {"", 0}, {large.data(), large.size()}, {"z", 1}};
  // Only the three small pieces go out here, 3 bytes in all: 1 + 2 + 0.
  ASSERT_EQ(platform::writePieces(handle, pieces, 3), 0);
  EXPECT_EQ(contentOf(path), "a\r\n");
  // The large piece and the small one behind it continue where the first call stopped, for 3 +
  // 30000 + 1 = 30004 bytes. The final "z" shows that order holds when a piece is too big to be
  // joined.
  ASSERT_EQ(platform::writePieces(handle, pieces + 3, 2), 0);
  EXPECT_EQ(contentOf(path), "a\r\n" + large + "z");
  platform::closeHandle(handle);
}

TEST(FileReads, ReadsKeepLineEndsAndStepBack) {
  ScratchDirectory dir;
  const std::string path = dir.file("input.txt");
  platform::Handle handle = platform::noHandle;
  ASSERT_EQ(platform::openForWriting(path.c_str(), handle), 0);
  ASSERT_EQ(platform::writeStream(handle, "ab\r\ncd\n", 7), 0);
  platform::closeHandle(handle);
  // Opened anew so that reading starts at the first byte; the writing handle stood behind the 7
  // bytes.
  ASSERT_EQ(platform::openForReading(path.c_str(), handle), 0);
  EXPECT_EQ(platform::inputKind(handle), platform::InputKind::regularFile);
  char into[16];
  std::size_t got = 0;
  ASSERT_EQ(platform::readSome(handle, into, sizeof into, got), 0);
  EXPECT_EQ(std::string(into, got), "ab\r\ncd\n");
  // From offset 7 back to 4, just behind "ab" and its CR LF, so the next read gives "cd" and its
  // line end. CR and LF count as two bytes here.
  ASSERT_EQ(platform::stepBack(handle, 3), 0);
  ASSERT_EQ(platform::readSome(handle, into, sizeof into, got), 0);
  EXPECT_EQ(std::string(into, got), "cd\n");
  // The end of a file is success with a count of 0, not an error.
  ASSERT_EQ(platform::readSome(handle, into, sizeof into, got), 0);
  EXPECT_EQ(got, 0u) << "the end of the file";
  platform::closeHandle(handle);
}

TEST(FileReads, APipeWhoseWriterHasGoneEndsInput) {
  HANDLE readEnd = nullptr, writeEnd = nullptr;
  ASSERT_TRUE(CreatePipe(&readEnd, &writeEnd, nullptr, 0));
  DWORD written = 0;
  WriteFile(writeEnd, "x\n", 2, &written, nullptr);
  // Closed with two bytes still in the pipe: the reader gets those first and learns only
  // afterwards that the writer has gone.
  CloseHandle(writeEnd);
  const auto handle = reinterpret_cast<platform::Handle>(readEnd);
  EXPECT_EQ(platform::inputKind(handle), platform::InputKind::other);
  char into[8];
  std::size_t got = 0;
  ASSERT_EQ(platform::readSome(handle, into, sizeof into, got), 0);
  EXPECT_EQ(std::string(into, got), "x\n");
  const platform::ErrorCode end = platform::readSome(handle, into, sizeof into, got);
  EXPECT_EQ(got, 0u);
  // A pipe may report its end as an error where a file reports none, so either form is accepted;
  // the count must be 0 in both.
  EXPECT_TRUE(end == 0 || platform::errorEndsInput(end)) << end;
  CloseHandle(readEnd);
}

TEST(FileWrites, WriteToAPipeWithoutReaderFails) {
  HANDLE readEnd = nullptr, writeEnd = nullptr;
  ASSERT_TRUE(CreatePipe(&readEnd, &writeEnd, nullptr, 0));
  // With the only reader closed first, the write has nowhere to go and must come back with an
  // error, not count as done.
  CloseHandle(readEnd);
  EXPECT_NE(platform::writeStream(reinterpret_cast<platform::Handle>(writeEnd), "x", 1), 0);
  CloseHandle(writeEnd);
}

// --- names, texts, frames -------------------------------------------------------

TEST(FullPath, RelativeNamesStandInTheCurrentDirectory) {
  char current[MAX_PATH];
  const DWORD length = GetCurrentDirectoryA(MAX_PATH, current);
  ASSERT_GT(length, 0u);
  std::string here(current, length);
  // The current directory ends with a backslash only at a drive's root, such as "C:\"; elsewhere
  // one has to be added before a name can follow.
  if (here.back() != '\\') here += '\\';
  EXPECT_EQ(platform::fullPath("test.rez"), here + "test.rez");
  // Both "." steps drop out of the name. The directory "a" need not exist, since the path is
  // worked out from the text alone.
  EXPECT_EQ(platform::fullPath(".\\a\\.\\b.rez"), here + "a\\b.rez");
  EXPECT_EQ(platform::fullPath("C:\\x\\y.rez"), "C:\\x\\y.rez");
  // Beyond MAX_PATH the narrow call gives up; the unit then keeps the name
  // as typed, which is what a path too long for a unit's name gets anyway.
  const std::string longName(300, 'n');
  const std::string longPath = platform::fullPath(longName);
  EXPECT_TRUE(longPath.empty() || longPath == here + longName) << longPath;
}

TEST(ErrorText, TheSystemsTextWithoutItsLineEnd) {
  for (DWORD error : {ERROR_FILE_NOT_FOUND, ERROR_ACCESS_DENIED, ERROR_DISK_FULL, ERROR_SHARING_VIOLATION}) {
    const char* text = platform::errorText(static_cast<platform::ErrorCode>(error));
    // An assertion, because building a string_view from a null pointer is undefined.
    ASSERT_NE(text, nullptr) << error;
    const std::string_view shown(text);
    EXPECT_FALSE(shown.empty()) << error;
    // The system's message texts end in CR LF, which would break the line they are shown in.
    EXPECT_EQ(shown.find_first_of("\r\n"), std::string_view::npos) << error << ": " << shown;
  }
  EXPECT_EQ(platform::errorText(0x7ffffff0), nullptr) << "a number the system has no text for";
  // Both calls are made before the texts are compared, so this also fails if the second call
  // overwrites the text the first one returned.
  EXPECT_NE(std::string_view(platform::errorText(ERROR_FILE_NOT_FOUND)),
            std::string_view(platform::errorText(ERROR_ACCESS_DENIED)));
}

// Kept out of line so that it has a frame and an address range of its own, which the traceback
// test compares the innermost frame with.
__attribute__((noinline)) int framesHere(void** frames, int capacity) {
  const int count = platform::captureFrames(frames, capacity);
  asm volatile("" ::: "memory");  // not a tail call: this frame stays on the stack
  return count;
}

TEST(Traceback, FramesLieInThisProgramsModule) {
  // Called before the first capture in this test.
  platform::prepareFrameWalker();
  void* frames[64];
  const int count = framesHere(frames, 64);
  // At least framesHere, the test body and the framework code that called it.
  ASSERT_GE(count, 3);
  char ownPath[MAX_PATH];
  ASSERT_GT(GetModuleFileNameA(nullptr, ownPath, MAX_PATH), 0u);
  std::string_view ownName(ownPath);
  // If there is no separator, find_last_of gives npos, and npos + 1 wraps to 0, which leaves the
  // whole name.
  ownName.remove_prefix(ownName.find_last_of("\\/") + 1);
  // The handle of a loaded module is the address its image starts at, so offsets can be added to
  // it directly.
  const auto base = reinterpret_cast<std::uintptr_t>(GetModuleHandleA(nullptr));
  // The innermost frame is the caller of captureFrames: framesHere itself.
  const auto here = reinterpret_cast<std::uintptr_t>(&framesHere);
  std::string_view image;
  std::uintptr_t offset = 0;
  ASSERT_TRUE(platform::locateFrame(frames[0], image, offset));
  EXPECT_EQ(image, ownName);
  // The offset counts from the start of the image: with a base of 0x400000 and a frame at 0x401234
  // it would be 0x1234.
  EXPECT_EQ(base + offset, reinterpret_cast<std::uintptr_t>(frames[0]));
  // A captured frame is a return address, the place behind the call, so it lies strictly above the
  // function's first byte. The limit of 256 in the next check is a generous size for so short a
  // function.
  EXPECT_GT(reinterpret_cast<std::uintptr_t>(frames[0]), here);
  EXPECT_LT(reinterpret_cast<std::uintptr_t>(frames[0]), here + 256) << "a return address inside framesHere";
  // A capacity of one gives one frame.
  EXPECT_EQ(framesHere(frames, 1), 1);
  // Addresses that lie in no module's image are no frames.
  std::string_view none;
  // Address 16 lies in the lowest part of the address space, where no module is loaded; the next
  // check takes the page just below this program's image, which a search without a lower bound
  // would wrongly accept.
  EXPECT_FALSE(platform::locateFrame(reinterpret_cast<void*>(std::uintptr_t{16}), none, offset));
  EXPECT_FALSE(platform::locateFrame(reinterpret_cast<void*>(base - 4096), none, offset));
}

// Holds only while the output is redirected; started by hand in a console window, the stream would
// be a terminal and the checks would fail.
TEST(StandardStreams, RedirectedStreamsAreNoConsole) {
  // CTest runs the tests with their output captured by a pipe.
  const platform::Handle output = platform::standardStream(platform::StandardStream::output);
  ASSERT_NE(output, platform::noHandle);
  EXPECT_FALSE(platform::isTerminal(output));
  // Zero stands for no width at all, so a caller has to treat it apart from a real column count.
  EXPECT_EQ(platform::terminalColumns(output), 0);
  EXPECT_EQ(platform::consoleState(output), platform::ConsoleState::notTerminal);
}

}  // namespace
