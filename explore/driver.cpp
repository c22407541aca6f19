#include "explore/driver.h"

#include <cstring>

#include "explore/arith.h"
#include "explore/probe.h"
#include "textio/formatted.h"
#include "textio/report.h"
#include "textio/units.h"

namespace explore {

std::int32_t expDigits = 8;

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

void writePreamble() {
  require(s4());
  require(s5());
  require(s6());
  require(s7());
  require(s8());
  require(s9());
  require(s10());
}

using EqualVerdict = Condition (*)();
using OtherVerdict = Condition (*)(float probe, float x);

// Completes a probe line: equal, greater, or otherwise (less, or a NaN).
void writeVerdict(float probe, float x, EqualVerdict equal, OtherVerdict greater,
                  OtherVerdict less) {
  if (probe == x) {
    require(equal());
  } else if (probe > x) {
    require(greater(probe, x));
  } else {
    require(less(probe, x));
  }
}

// One value block: the value line, the x1 and x2 lines and, when x2 moved
// away from x, the x3 line.  The branches are the single comparisons;
// a NaN takes the "less" verdict and is never greater.
void writeValueBlock(float x, float ulp) {
  const Probes p = probes(x, ulp);
  expDigits = digitCount(exponent(x));
  require(s17(x, ulp));
  require(s18());
  require(s19(p.x1));
  writeVerdict(p.x1, x, s20, s21, s22);
  require(s23(p.x2));
  writeVerdict(p.x2, x, s24, s25, s26);
  if (p.x2 > x) {
    require(s27());
    require(s28(p.x3));
    if (p.x3 > x) {
      require(s29(p.x3, x));
    } else if (p.x3 == x) {
      require(s30());
    }
  }
}

// The sweep: `count` values from xStart on, each the previous plus the
// step in single arithmetic; a header whenever the ULP changes.
void sweep(float xStart, float xStep, std::int32_t count) {
  const float step = xStep;
  float prevUlp = 0.0f;
  float x = xStart;
  for (std::int32_t i = 0; i < count; ++i) {
    const float ulp = ULP(x);
    if (ulp != prevUlp) {
      require(s15());
      require(s16());
    }
    writeValueBlock(x, ulp);
    prevUlp = ulp;
    x = addSingle(x, step);
  }
}

// One range: read it, stop on a zero end, otherwise sweep it.
void runRange(Dialogue& d) {
  require(s11());
  require(s12(d.xStart, d.xEnd, d.xStep));
  if (d.xEnd == 0.0f) s13();
  require(s14());
  const std::int32_t count = rangeCount(d.xStart, d.xEnd, d.xStep);
  if (count > 0) sweep(d.xStart, d.xStep, count);
}

bool wantsAnotherRange(char reply) noexcept { return reply == 'Y' || reply == 'y'; }

}  // namespace

void makeResultsName(const char* baseName, char* resultsName) noexcept {
  std::size_t kept = nameLength;
  while (kept > 0 && baseName[kept - 1] == ' ') --kept;
  std::memset(resultsName, ' ', nameLength);
  std::memcpy(resultsName, baseName, kept);
  std::size_t room = nameLength - kept;
  std::memcpy(resultsName + kept, extension.data(),
              room < extension.size() ? room : extension.size());
}

std::string_view shownName(const char* resultsName) noexcept {
  std::size_t kept = nameLength;
  while (kept > 0 && resultsName[kept - 1] == ' ') --kept;
  return {resultsName, kept};
}

void runDialogue() {
  setFloatEnvironment();
  expDigits = 8;
  Dialogue d;
  require(s1());
  require(s2(d.baseName));
  makeResultsName(d.baseName, d.resultsName);
  require(s3(d.resultsName));
  writePreamble();
  do {
    runRange(d);
    require(s31());
    require(s32(d.reply));
  } while (wantsAnotherRange(d.reply));
  require(s33());
  require(s34(shownName(d.resultsName)));
  require(s35());
  // The wait blocks until a key is pending on the terminal; without a
  // terminal no key can ever come, so it returns at once and the run ends.
  textio::waitForKey();
}

}  // namespace explore

// The run-time width of S17's exponent field.
std::int32_t textio::expDigitsWidth() noexcept { return explore::expDigits; }
