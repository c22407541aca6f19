// The status line on the error stream: its drawing, its erasure (for a
// report, or while the process is stopped), and the state that keeps an
// erasure from being overwritten.
#include "textio/status_line.h"

#include <atomic>
#include <initializer_list>

#include "textio/check.h"
#include "textio/platform/platform.h"

namespace textio {

namespace {

// The line's state, shared by the program's thread (which draws) and the
// console control thread (which erases before its report or a stop).
// `drawing` marks a write under way, so that an erasure waits for it
// instead of being overwritten; `closed` refuses every later draw, and
// `setAside` every draw until the process goes on after a stop.
enum LineState : int { idle, drawing, drawn, closed, setAside };
std::atomic<int> lineState{idle};
static_assert(std::atomic<int>::is_always_lock_free, "the erasure must be usable in any context");

constexpr std::string_view carriageReturn = "\r";
constexpr std::string_view eraseToEndOfLine = "\x1b[K";
constexpr std::string_view eraseLine = "\r\x1b[K";

// Columns assumed when the terminal does not tell its width.
constexpr int defaultColumns = 80;

bool isTerminal(platform::StandardStream stream) noexcept {
  return platform::isTerminal(platform::standardStream(stream));
}

platform::Handle errorStream() noexcept { return platform::standardStream(platform::StandardStream::error); }

// The line is a courtesy: a failed write (a hung-up terminal) is ignored.
// Its pieces go out in one write, so the terminal never shows half a
// redraw.
void writeToTerminal(std::initializer_list<std::string_view> parts) noexcept {
  platform::Bytes pieces[3];
  int count = 0;
  ULPX_ASSERT(parts.size() <= 3, "a draw has three pieces at most");
  for (std::string_view part : parts) pieces[count++] = platform::Bytes{part.data(), part.size()};
  platform::writePieces(errorStream(), pieces, count);
}

// Takes the line for a write: true, with the state before it, unless the
// line is closed.  Only the program's thread draws, so `drawing` is never
// met here.
bool beginLineWrite(int& before) noexcept {
  before = lineState.load();
  while (before != closed && before != setAside) {
    if (lineState.compare_exchange_weak(before, drawing)) return true;
  }
  return false;
}

// Ends a write; an erasure that gave up waiting may have closed the line
// meanwhile, and it stays closed.
void endLineWrite(int after) noexcept {
  int expected = drawing;
  lineState.compare_exchange_strong(expected, after);
}

std::string_view fittedToTerminal(std::string_view text) noexcept {
  const int told = platform::terminalColumns(errorStream());
  const int columns = told != 0 ? told : defaultColumns;
  return text.substr(0, static_cast<std::size_t>(columns - 1));
}

}  // namespace

bool statusLineWanted() noexcept {
  return isTerminal(platform::StandardStream::error) &&
         (isTerminal(platform::StandardStream::input) || !isTerminal(platform::StandardStream::output));
}

void drawStatusLine(std::string_view text) noexcept {
  int before = idle;
  if (!beginLineWrite(before)) return;
  writeToTerminal({carriageReturn, fittedToTerminal(text), eraseToEndOfLine});
  endLineWrite(drawn);
}

void clearStatusLine() noexcept {
  int before = idle;
  if (lineState.load() != drawn || !beginLineWrite(before)) return;
  if (before == drawn) writeToTerminal({eraseLine});
  endLineWrite(idle);
}

namespace {

// Takes the line away from the drawing thread into `away` (closed or
// setAside), erasing it when it is drawn; a closed line stays closed.  A
// draw takes one short write; give it a while to finish, then erase
// regardless (a writer stuck on a stopped terminal must not hold a report
// back for good).
void takeLineAway(int away) noexcept {
  constexpr int attempts = 200;
  for (int attempt = 0; attempt < attempts; ++attempt) {
    int before = lineState.load();
    if (before == closed) return;
    if (before == drawing) {
      platform::sleepMilliseconds(1);
      continue;
    }
    if (lineState.compare_exchange_strong(before, away)) {
      if (before == drawn) writeToTerminal({eraseLine});
      return;
    }
  }
  // Still drawing: taken all the same.
  int now = lineState.load();
  while (now != closed && !lineState.compare_exchange_weak(now, away)) {
  }
  writeToTerminal({eraseLine});
}

}  // namespace

void eraseStatusLine() noexcept { takeLineAway(closed); }

void setStatusLineAside() noexcept { takeLineAway(setAside); }

void resumeStatusLine() noexcept {
  int expected = setAside;
  lineState.compare_exchange_strong(expected, idle);
}

}  // namespace textio
