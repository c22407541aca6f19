// The dialogue driver: the range dialogue, the sweep and the value blocks,
// in the order the program runs its statements.
#include "explore/driver.h"

#include <bit>
#include <cstdint>
#include <cstring>

#include "explore/arith.h"
#include "explore/layouts.h"
#include "explore/probe.h"
#include "explore/sweep_progress.h"
#include "textio/report.h"
#include "textio/units.h"

namespace explore {

namespace {

// Every statement's condition goes to the report, which ends the run.
void require(const Condition& condition) {
  if (condition) textio::reportCondition(condition);
}

constexpr std::string_view extension = ".rez";

struct Dialogue {
  char baseName[nameLength];
  char resultsName[nameLength];
  // The first range read may leave a value unset (a null value or a
  // slash); it is then zero, so a first range without an end stops.
  float xStart = 0.0f;
  float xEnd = 0.0f;
  float xStep = 0.0f;
  char reply = ' ';
};

// The model description: what x, its exponent, fraction and ULP are, and
// what the three probes add to it.
void writeModelDescription() {
  require(writeModelLine());
  require(writeExponentAndFractionLine());
  require(writeTypeAndUlpLines());
  require(writeBlankLine());
  require(writeProbeDefinition(Probe::x1));
  require(writeProbeDefinition(Probe::x2));
  require(writeProbeDefinition(Probe::x3));
}

// The fraction that a probe line shows: x's own, computed once, when the
// probe is x itself, bit for bit (x2 in most blocks).
float fractionOfProbe(float value, float x, float fractionOfX) noexcept {
  return std::bit_cast<std::uint32_t>(value) == std::bit_cast<std::uint32_t>(x) ? fractionOfX : fraction(value);
}

// A probe line of x1 or x2, completed by its verdict: equal, greater, or
// otherwise (less, or a NaN).
void writeProbeAndVerdict(Probe probe, float value, float x, float fractionOfX) {
  require(writeProbeLine(probe, value, fractionOfProbe(value, x, fractionOfX)));
  if (value == x) {
    require(writeEqualVerdict(probe));
  } else if (value > x) {
    require(writeGreaterVerdict(probe, value, x));
  } else {
    require(writeLessVerdict(probe, value, x));
  }
}

// One value block: the value line, the x1 and x2 lines and, when x2 moved
// away from x, the x3 line.  The branches are the single comparisons;
// a NaN takes the "less" verdict and is never greater.  When x2 is
// greater, x plus a quarter ULP is at least x: x3 has no less verdict.
//
// The block is compiled in one piece, its statements and their record
// writes in line (flatten), so that each record's write call returns
// straight into this function.  A system call leaves the processor's
// return predictions stale, and every return between the call and the
// sweep would be mispredicted: a paired run (bench/README.md) shows the
// difference.  The field editor and the failure paths stay calls
// (noinline where they are defined): they return before any write.
[[gnu::flatten]] void writeValueBlock(float x, std::int32_t exponentOfX, float ulpOfX) {
  const Probes p = probes(x, ulpOfX);
  const float fractionOfX = fraction(x);
  const std::int32_t expDigits = digitCount(exponentOfX);
  require(writeValueLine(x, fractionOfX, exponentOfX, expDigits, ulpOfX));
  require(writeBlankLine());
  writeProbeAndVerdict(Probe::x1, p.x1, x, fractionOfX);
  writeProbeAndVerdict(Probe::x2, p.x2, x, fractionOfX);
  if (p.x2 > x) {
    require(writeBlankLine());
    require(writeProbeLine(Probe::x3, p.x3, fractionOfProbe(p.x3, x, fractionOfX)));
    if (p.x3 > x) {
      require(writeGreaterVerdict(Probe::x3, p.x3, x));
    } else if (p.x3 == x) {
      require(writeEqualVerdict(Probe::x3));
    }
  }
}

// The sweep: `count` values from xStart on, each the previous plus the
// step in single arithmetic; a header whenever the ULP changes.
void sweep(float xStart, float xStep, std::int32_t count) {
  const float step = xStep;
  float prevUlp = 0.0f;
  float x = xStart;
  SweepProgress progress(count);
  for (std::int32_t i = 0; i < count; ++i) {
    const std::int32_t exponentOfX = exponent(x);
    const float ulpOfX = ulp(exponentOfX);
    if (ulpOfX != prevUlp) {
      require(writeSeparator());
      require(writeColumnHeads());
    }
    writeValueBlock(x, exponentOfX, ulpOfX);
    prevUlp = ulpOfX;
    x = addSingle(x, step);
    progress.valueDone();
  }
}

// One range: read it, stop on a zero end, otherwise sweep it.
void runRange(Dialogue& d) {
  require(writeRangePrompt());
  require(readRange(d.xStart, d.xEnd, d.xStep));
  if (d.xEnd == 0.0f) {
    // STOP ends the run as a success: only once storage holds the results.
    require(textio::closeResults());
    stopAtZeroEnd();
  }
  require(writeBlankLine());
  const std::int32_t count = rangeCount(d.xStart, d.xEnd, d.xStep);
  if (count > 0) sweep(d.xStart, d.xStep, count);
}

bool wantsAnotherRange(char reply) noexcept { return reply == 'Y' || reply == 'y'; }

// resultsName from baseName: trailing blanks (code 32 only) removed, ".rez"
// appended, blank-padded or cut to nameLength characters.
void makeResultsName(const char* baseName, char* resultsName) noexcept {
  std::size_t kept = nameLength;
  while (kept > 0 && baseName[kept - 1] == ' ') --kept;
  std::memset(resultsName, ' ', nameLength);
  std::memcpy(resultsName, baseName, kept);
  std::size_t room = nameLength - kept;
  std::memcpy(resultsName + kept, extension.data(),
              room < extension.size() ? room : extension.size());
}

// resultsName without its trailing blanks, as the closing message shows it.
std::string_view shownName(const char* resultsName) noexcept {
  std::size_t kept = nameLength;
  while (kept > 0 && resultsName[kept - 1] == ' ') --kept;
  return {resultsName, kept};
}

}  // namespace

void runDialogue() {
  setFloatEnvironment();
  Dialogue d;
  require(writeFileNamePrompt());
  require(readBaseName(d.baseName));
  makeResultsName(d.baseName, d.resultsName);
  require(openResultsFile(d.resultsName));
  writeModelDescription();
  do {
    runRange(d);
    require(writeAnotherRangeQuestion());
    require(readReply(d.reply));
  } while (wantsAnotherRange(d.reply));
  require(writeSeparator());
  // The closing messages tell the user that the results are there: only
  // once storage holds them.
  require(textio::closeResults());
  require(writeResultsFileName(shownName(d.resultsName)));
  require(writePressAnyKey());
  // The wait blocks until a key is pending on the terminal; without a
  // terminal no key can ever come, so it returns at once and the run ends.
  // A terminal closed during the wait is the window-close event, as it is
  // anywhere else in the run.
  if (textio::waitForKey() == textio::KeyWaitEnd::consoleClosed)
    textio::reportConsoleEvent(textio::ConsoleEvent::windowClose);
}

}  // namespace explore
