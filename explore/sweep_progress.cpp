// The progress of a long sweep: the status line's text and schedule, and
// the sweep's own line, which the clock drives.
#include "explore/sweep_progress.h"

#include <climits>

#include "textio/check.h"
#include "textio/platform/platform.h"
#include "textio/status_line.h"
#include "textio/wide_uint.h"

namespace explore {

namespace {

// The platform's one monotonic clock.
std::int64_t monotonicNow() noexcept { return textio::platform::monotonicNanoseconds(); }

}  // namespace

ProgressText::ProgressText(std::int64_t done, std::int64_t count,
                           std::int64_t elapsedNanoseconds) noexcept {
  ULPX_ASSERT(count > 0 && done >= 0 && done <= count, "done is a part of a positive count");
  ULPX_ASSERT(elapsedNanoseconds >= 0, "elapsed time is not negative");
  text_.appendDecimal(done);
  text_.append(" of ");
  text_.appendDecimal(count);
  text_.append(" values (");
  appendPercent(done, count);
  text_.append("%), ");
  // done * 10^9 stays below 2^63 for every count of a sweep (below 2^31).
  appendRate(elapsedNanoseconds > 0 ? done * 1'000'000'000 / elapsedNanoseconds : 0);
  text_.append(" values/s, ");
  appendTimeLeft(count - done, done, elapsedNanoseconds);
  text_.append(" left");
}

void ProgressText::appendPercent(std::int64_t done, std::int64_t count) noexcept {
  const std::int64_t tenths = done * 1000 / count;
  text_.appendDecimal(tenths / 10);
  text_.append(".");
  text_.appendDecimal(tenths % 10);
}

void ProgressText::appendRate(std::int64_t perSecond) noexcept {
  if (perSecond < 1000) {
    text_.appendDecimal(perSecond);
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
    text_.appendDecimal(hundredths / 100);
    if (hundredths < 1000) {
      text_.append(hundredths % 100 < 10 ? ".0" : ".");
      text_.appendDecimal(hundredths % 100);
    } else if (hundredths < 10000) {
      text_.append(".");
      text_.appendDecimal(hundredths / 10 % 10);
    }
    text_.append(prefix.letter);
    return;
  }
}

void ProgressText::appendTimeLeft(std::int64_t left, std::int64_t done,
                                  std::int64_t elapsed) noexcept {
  if (done == 0) {
    text_.append("?");
    return;
  }
  // left * elapsed can pass 2^63 for a slow sweep of many values.
  using Wide = textio::Uint128;
  const Wide nanoseconds =
      static_cast<Wide>(left) * static_cast<Wide>(elapsed) / static_cast<Wide>(done);
  const auto seconds = static_cast<std::int64_t>((nanoseconds + 999'999'999) / 1'000'000'000);
  const std::int64_t minutes = seconds / 60 % 60;
  text_.appendDecimal(seconds / 3600);
  text_.append(minutes < 10 ? ":0" : ":");
  text_.appendDecimal(minutes);
  text_.append(seconds % 60 < 10 ? ":0" : ":");
  text_.appendDecimal(seconds % 60);
}

bool RedrawSchedule::due(std::int64_t now) noexcept {
  if (now - start_ < firstDrawAfter) return false;
  if (lastDraw_ >= 0 && now - lastDraw_ < redrawInterval) return false;
  lastDraw_ = now;
  return true;
}

SweepProgress::SweepProgress(std::int32_t count) noexcept
    : count_(count), shown_(count > clockCheckInterval && textio::statusLineWanted()), schedule_(monotonicNow()) {}

// Erased as the sweep ends, so that the next prompt starts on a clean line.
SweepProgress::~SweepProgress() { textio::clearStatusLine(); }

void SweepProgress::checkClock() noexcept {
  if (!shown_) {
    // Nothing to show: stay out of the way for the rest of the sweep.
    untilClockCheck_ = INT32_MAX;
    return;
  }
  untilClockCheck_ = clockCheckInterval;
  done_ += clockCheckInterval;
  const std::int64_t now = monotonicNow();
  if (!schedule_.due(now)) return;
  const ProgressText text(done_ < count_ ? done_ : count_, count_, schedule_.elapsed(now));
  textio::drawStatusLine(text.view());
}

}  // namespace explore
