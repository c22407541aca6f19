// The status line of a long sweep on the error stream: what it says, when it
// is drawn, and its erasure before anything else reaches the terminal.
//
// The line reads, for example,
//   "48816 of 1000000 values (4.8%), 24.4k values/s, 0:00:39 left"
// and stands alone on the terminal's current line: each redraw starts with a
// carriage return and ends with erase-to-end-of-line, and erasing it is the
// carriage return and erase-to-end-of-line alone, so the cursor is left at
// the start of an empty line.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace textio {

// The status line's text, built without the heap: "<done> of <count> values
// (<percent>%), <rate> values/s, <h:mm:ss> left".  The percentage is rounded
// down to a tenth, so 100.0% means done; the rate is the mean since the
// sweep started, three significant digits with k, M or G from 1000 on,
// rounded down; the time left is what the rate gives for the values still to
// come, rounded up to a second ("?" when no value is done yet).
class ProgressText {
 public:
  ProgressText(std::int64_t done, std::int64_t count, std::int64_t elapsedNanoseconds) noexcept;

  std::string_view view() const noexcept { return {text_, length_}; }

 private:
  void append(std::string_view text) noexcept;
  void appendNumber(std::int64_t value) noexcept;
  void appendPercent(std::int64_t done, std::int64_t count) noexcept;
  void appendRate(std::int64_t perSecond) noexcept;
  void appendTimeLeft(std::int64_t left, std::int64_t done, std::int64_t elapsed) noexcept;

  char text_[128];
  std::size_t length_ = 0;
};

// When the line is (re)drawn: not before a second has passed since the sweep
// started, so that short sweeps never show it, and then at most four times a
// second, so that the terminal is not flooded.  Times are nanoseconds of a
// monotonic clock.
class RedrawSchedule {
 public:
  static constexpr std::int64_t firstDrawAfter = 1'000'000'000;
  static constexpr std::int64_t redrawInterval = 250'000'000;

  explicit RedrawSchedule(std::int64_t start) noexcept : start_(start) {}

  // True when the line is to be drawn at `now`; the draw is then counted.
  bool due(std::int64_t now) noexcept;
  std::int64_t elapsed(std::int64_t now) const noexcept { return now - start_; }

 private:
  std::int64_t start_;
  std::int64_t lastDraw_ = -1;
};

// Draws `text` as the status line on the error stream (one writev(2)), and
// marks the line drawn.  Does nothing once eraseProgressLine has run.
void drawProgressLine(std::string_view text) noexcept;

// Erases the status line when one is drawn and refuses every later draw: a
// report or the end of the process follows.  Safe on any thread at any
// moment (an atomic state and writev(2) only); a draw under way on another
// thread is let finish first, so the erasure is never overwritten.
void eraseProgressLine() noexcept;

// The status line of one sweep: made with the sweep's count, told after
// each value, erases the line when the sweep ends.  Shows nothing unless the
// error stream is a terminal.
class SweepProgress {
 public:
  explicit SweepProgress(std::int32_t count) noexcept;
  ~SweepProgress();
  SweepProgress(const SweepProgress&) = delete;
  SweepProgress& operator=(const SweepProgress&) = delete;

  // The clock is read only every clockCheckInterval values, so that a
  // value costs one count and one branch.
  static constexpr std::int32_t clockCheckInterval = 4096;

  void valueDone() noexcept {
    if (--untilClockCheck_ == 0) checkClock();
  }

 private:
  void checkClock() noexcept;

  std::int64_t count_;
  std::int64_t done_ = 0;  // counted at each clock check
  std::int32_t untilClockCheck_ = clockCheckInterval;
  bool shown_;
  RedrawSchedule schedule_;
};

}  // namespace textio
