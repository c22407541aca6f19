// The progress of a long sweep, shown on the terminal's status line: what
// the line says, and when it is drawn.
//
// The line reads, for example,
//   "48816 of 1000000 values (4.8%), 24.4k values/s, 0:00:39 left"
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "textio/bounded_text.h"

namespace explore {

// The line's text: "<done> of <count> values (<percent>%), <rate>
// values/s, <h:mm:ss> left".  The percentage is rounded down to a tenth, so
// 100.0% means done; the rate is the mean since the sweep started, three
// significant digits with k, M or G from 1000 on, rounded down; the time
// left is what the rate gives for the values still to come, rounded up to
// a second ("?" when no value is done yet).
class ProgressText {
 public:
  ProgressText(std::int64_t done, std::int64_t count, std::int64_t elapsedNanoseconds) noexcept;

  std::string_view view() const noexcept { return text_.view(); }

 private:
  void appendPercent(std::int64_t done, std::int64_t count) noexcept;
  void appendRate(std::int64_t perSecond) noexcept;
  void appendTimeLeft(std::int64_t left, std::int64_t done, std::int64_t elapsed) noexcept;

  textio::BoundedText<128> text_;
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

// The status line of one sweep: made with the sweep's count, told after
// each value, erases the line when the sweep ends.  Shows nothing unless the
// status line is wanted (the error stream is a terminal, and the line would
// not overwrite prompts).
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

}  // namespace explore
