// The status line of a long sweep: its text, its schedule and its drawing
// and erasure on the error stream.
#include "textio/progress.h"

#include <atomic>
#include <charconv>
#include <climits>
#include <cstring>
#include <initializer_list>

#include "textio/check.h"
#include "textio/platform/platform.h"

namespace textio {

namespace {

// The line's state, shared by the program's thread (which draws) and the
// console control thread (which erases before its report).  `drawing` marks
// a write under way, so that an erasure waits for it instead of being
// overwritten; `closed` refuses every later draw.
enum LineState : int { idle, drawing, drawn, closed };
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
  while (before != closed) {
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

// The prompts are written without a line end.  When standard input is a
// terminal, the echo of the Enter that ended the range has moved the cursor
// to a line of its own; when standard output is redirected, no prompt stands
// on the terminal.  Otherwise (a terminal showing prompts that nobody typed
// after) the line would overwrite the prompts and its erasure wipe them.
bool cursorOnLineOfItsOwn() noexcept {
  return isTerminal(platform::StandardStream::input) || !isTerminal(platform::StandardStream::output);
}

// The text cut to one column less than the terminal's width: a line that
// wrapped could not be redrawn in place by a carriage return.
std::string_view fittedToTerminal(std::string_view text) noexcept {
  const int told = platform::terminalColumns(errorStream());
  const int columns = told != 0 ? told : defaultColumns;
  return text.substr(0, static_cast<std::size_t>(columns - 1));
}

}  // namespace

ProgressText::ProgressText(std::int64_t done, std::int64_t count,
                           std::int64_t elapsedNanoseconds) noexcept {
  ULPX_ASSERT(count > 0 && done >= 0 && done <= count, "done is a part of a positive count");
  ULPX_ASSERT(elapsedNanoseconds >= 0, "elapsed time is not negative");
  appendNumber(done);
  append(" of ");
  appendNumber(count);
  append(" values (");
  appendPercent(done, count);
  append("%), ");
  // done * 10^9 stays below 2^63 for every count of a sweep (below 2^31).
  appendRate(elapsedNanoseconds > 0 ? done * 1'000'000'000 / elapsedNanoseconds : 0);
  append(" values/s, ");
  appendTimeLeft(count - done, done, elapsedNanoseconds);
  append(" left");
}

void ProgressText::append(std::string_view text) noexcept {
  std::size_t room = sizeof text_ - length_;
  std::size_t kept = text.size() < room ? text.size() : room;
  std::memcpy(text_ + length_, text.data(), kept);
  length_ += kept;
}

void ProgressText::appendNumber(std::int64_t value) noexcept {
  char digits[24];
  auto result = std::to_chars(digits, digits + sizeof digits, value);
  append({digits, static_cast<std::size_t>(result.ptr - digits)});
}

void ProgressText::appendPercent(std::int64_t done, std::int64_t count) noexcept {
  const std::int64_t tenths = done * 1000 / count;
  appendNumber(tenths / 10);
  append(".");
  appendNumber(tenths % 10);
}

void ProgressText::appendRate(std::int64_t perSecond) noexcept {
  if (perSecond < 1000) {
    appendNumber(perSecond);
    return;
  }
  // The largest prefix that leaves at least one whole digit; the rate in
  // hundredths of it gives three significant digits.
  struct Prefix {
    std::int64_t scale;
    const char* letter;
  };
  constexpr Prefix prefixes[] = {{1'000'000'000, "G"}, {1'000'000, "M"}, {1'000, "k"}};
  for (const Prefix& prefix : prefixes) {
    if (perSecond < prefix.scale) continue;
    const std::int64_t hundredths = perSecond / (prefix.scale / 100);
    appendNumber(hundredths / 100);
    if (hundredths < 1000) {
      append(hundredths % 100 < 10 ? ".0" : ".");
      appendNumber(hundredths % 100);
    } else if (hundredths < 10000) {
      append(".");
      appendNumber(hundredths / 10 % 10);
    }
    append(prefix.letter);
    return;
  }
}

void ProgressText::appendTimeLeft(std::int64_t left, std::int64_t done,
                                  std::int64_t elapsed) noexcept {
  if (done == 0) {
    append("?");
    return;
  }
  // left * elapsed can pass 2^63 for a slow sweep of many values.
  using Wide = unsigned __int128;
  const Wide nanoseconds =
      static_cast<Wide>(left) * static_cast<Wide>(elapsed) / static_cast<Wide>(done);
  const auto seconds = static_cast<std::int64_t>((nanoseconds + 999'999'999) / 1'000'000'000);
  const std::int64_t minutes = seconds / 60 % 60;
  appendNumber(seconds / 3600);
  append(minutes < 10 ? ":0" : ":");
  appendNumber(minutes);
  append(seconds % 60 < 10 ? ":0" : ":");
  appendNumber(seconds % 60);
}

bool RedrawSchedule::due(std::int64_t now) noexcept {
  if (now - start_ < firstDrawAfter) return false;
  if (lastDraw_ >= 0 && now - lastDraw_ < redrawInterval) return false;
  lastDraw_ = now;
  return true;
}

void drawProgressLine(std::string_view text) noexcept {
  int before = idle;
  if (!beginLineWrite(before)) return;
  writeToTerminal({carriageReturn, text, eraseToEndOfLine});
  endLineWrite(drawn);
}

void eraseProgressLine() noexcept {
  // A draw takes one short write; give it a while to finish, then erase
  // regardless (a writer stuck on a stopped terminal must not hold a report
  // back for good).
  constexpr int attempts = 200;
  for (int attempt = 0; attempt < attempts; ++attempt) {
    int before = lineState.load();
    if (before == drawing) {
      platform::sleepMilliseconds(1);
      continue;
    }
    if (lineState.compare_exchange_strong(before, closed)) {
      if (before == drawn) writeToTerminal({eraseLine});
      return;
    }
  }
  lineState.store(closed);
  writeToTerminal({eraseLine});
}

SweepProgress::SweepProgress(std::int32_t count) noexcept
    : count_(count),
      shown_(count > clockCheckInterval && isTerminal(platform::StandardStream::error) && cursorOnLineOfItsOwn()),
      schedule_(platform::monotonicNanoseconds()) {}

SweepProgress::~SweepProgress() {
  // Erased as the sweep ends, so that the next prompt starts on a clean line.
  int before = idle;
  if (lineState.load() != drawn || !beginLineWrite(before)) return;
  if (before == drawn) writeToTerminal({eraseLine});
  endLineWrite(idle);
}

void SweepProgress::checkClock() noexcept {
  if (!shown_) {
    // Nothing to show: stay out of the way for the rest of the sweep.
    untilClockCheck_ = INT32_MAX;
    return;
  }
  untilClockCheck_ = clockCheckInterval;
  done_ += clockCheckInterval;
  const std::int64_t now = platform::monotonicNanoseconds();
  if (!schedule_.due(now)) return;
  const ProgressText text(done_ < count_ ? done_ : count_, count_, schedule_.elapsed(now));
  drawProgressLine(fittedToTerminal(text.view()));
}

}  // namespace textio
