// The program's statement table: for each statement its unit, its layout
// (explore/layouts.h) or the list-directed form, and its items.  The
// constant layouts run compiled.
#include "explore/statements.h"

#include <cstdint>

#include "explore/arith.h"
#include "explore/layouts.h"
#include "explore/probe.h"
#include "textio/check.h"
#include "textio/formatted_compiled.h"
#include "textio/input.h"
#include "textio/listout.h"
#include "textio/units.h"

namespace explore {

namespace {

constexpr std::int32_t console = textio::consoleOutputUnit;
constexpr std::int32_t results = textio::resultsUnit;

using textio::compiledWrite;

// The texts of one probe: its definition, its line's label, its verdicts.
struct ProbeTexts {
  std::string_view definition;
  std::string_view label;
  std::string_view equal;
  std::string_view greater;
  std::string_view greaterDifference;
  std::string_view less;
  std::string_view lessDifference;
};

constexpr ProbeTexts probeTexts[] = {
    {"x1 =x +ULP(x)", "x1:", "x1 =x", "x1 >x", "x1-x = ", "x1 <x", ";\tx1-x ="},
    {"x2 =x +ULP(x)/2.", "x2:", "x2 =x", "x2 >x", "x2-x = ", "x2 <x", ";\tx2-x ="},
    {"[x3 =x +ULP(x)/4.]", "x3:", "x3 =x", "x3 >x", "x3-x = ", "", ""},
};

const ProbeTexts& textsOf(Probe probe) noexcept { return probeTexts[static_cast<std::size_t>(probe)]; }

Condition listText(std::string_view chars) {
  textio::ListWriteState state = textio::beginListWrite(results);
  // The state keeps an item's condition, and the end of the statement
  // returns it.
  static_cast<void>(textio::putCharacterItem(state, chars.data(), chars.size()));
  return textio::endListWrite(state);
}

}  // namespace

Condition writeFileNamePrompt() {
  return compiledWrite<layouts::prompt>(console, "Input file name (NO extension): ");
}

Condition readBaseName(char* baseName) { return textio::readCharacter(baseName, nameLength, nameLength); }

Condition openResultsFile(const char* resultsName) {
  return textio::openResults(std::string_view(resultsName, nameLength));
}

Condition writeModelLine() {
  return compiledWrite<layouts::singleText>(results, " Model: x =s*2^exponent*fractie");
}

Condition writeExponentAndFractionLine() {
  return compiledWrite<layouts::singleText>(results, " exponent =exponent(x); fractie =fraction(x);");
}

Condition writeTypeAndUlpLines() {
  return compiledWrite<layouts::twoTextsOnTwoLines>(results, " x: real(4)", " ULP(x) =2**(exponent(x) -24)");
}

Condition writeProbeDefinition(Probe probe) { return listText(textsOf(probe).definition); }

Condition writeRangePrompt() {
  return compiledWrite<layouts::prompt>(console, " Input xStart, xEnd (0=stop), xStep: ");
}

Condition readRange(float& xStart, float& xEnd, float& xStep) {
  float* const targets[] = {&xStart, &xEnd, &xStep};
  return textio::readSingles(targets, 3);
}

void stopAtZeroEnd() { textio::stopRun({}); }

Condition writeBlankLine() { return textio::listWriteWithoutItems(results); }

Condition writeSeparator() { return compiledWrite<layouts::separator>(results); }

Condition writeColumnHeads() {
  return compiledWrite<layouts::columnHeads>(results, " x", "fractie(x)", "exponent(x)", " ULP(x)");
}

Condition writeValueLine(float x, float fractionOfX, std::int32_t exponentOfX, std::int32_t expDigits, float ulp) {
  return compiledWrite<layouts::valueLine>(results, "x: ", x, fractionOfX, textio::IntegerWithWidth{exponentOfX, expDigits},
                                           ulp);
}

Condition writeProbeLine(Probe probe, float value, float fractionOfValue) {
  return compiledWrite<layouts::probeLine>(results, textsOf(probe).label, value, fractionOfValue);
}

// x1's verdicts stop at a colon; x2's at their second text.  x3 says that
// it is greater as x1 does and that it is equal as x2 does.
Condition writeEqualVerdict(Probe probe) {
  const std::string_view verdict = textsOf(probe).equal;
  if (probe == Probe::x1) return compiledWrite<layouts::verdictWithColon>(results, verdict);
  return compiledWrite<layouts::verdictWithoutColon>(results, verdict);
}

Condition writeGreaterVerdict(Probe probe, float value, float x) {
  const ProbeTexts& texts = textsOf(probe);
  const float difference = subtractSingle(value, x);
  if (probe == Probe::x2) {
    return compiledWrite<layouts::verdictWithoutColon>(results, texts.greater, texts.greaterDifference, difference);
  }
  return compiledWrite<layouts::verdictWithColon>(results, texts.greater, texts.greaterDifference, difference);
}

// A call: only a subnormal x gives a less verdict, and the list-directed
// single is long code.
[[gnu::noinline]] Condition writeLessVerdict(Probe probe, float value, float x) {
  ULPX_ASSERT(probe != Probe::x3, "x3 has no less verdict");
  const ProbeTexts& texts = textsOf(probe);
  textio::ListWriteState state = textio::beginListWrite(results);
  // As in listText: the first condition met is what the end returns.
  static_cast<void>(textio::putCharacterItem(state, texts.less.data(), texts.less.size()));
  static_cast<void>(textio::putCharacterItem(state, texts.lessDifference.data(), texts.lessDifference.size()));
  static_cast<void>(textio::putSingleItem(state, subtractSingle(value, x)));
  return textio::endListWrite(state);
}

Condition writeAnotherRangeQuestion() {
  return compiledWrite<layouts::question>(console, " Another Range? (Y,y / char):");
}

Condition readReply(char& reply) { return textio::readCharacter(&reply, 1, 1); }

Condition writeResultsFileName(std::string_view resultsName) {
  return compiledWrite<layouts::fileNameMessage>(console, "Fisier de rezultate: ", resultsName);
}

Condition writePressAnyKey() { return compiledWrite<layouts::lastMessage>(console, "Apasa orice tasta"); }

}  // namespace explore
