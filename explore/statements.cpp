#include "explore/statements.h"

#include <cstdint>

#include "explore/arith.h"
#include "explore/probe.h"
#include "textio/formatted.h"
#include "textio/input.h"
#include "textio/listout.h"
#include "textio/units.h"

namespace explore {

namespace {

namespace formats = textio::programFormats;

constexpr std::int32_t console = textio::consoleOutputUnit;
constexpr std::int32_t results = textio::resultsUnit;

using textio::characterItem;
using textio::formattedWrite;
using textio::singleItem;

Condition listBlank() {
  textio::ListWriteState state = textio::beginListWrite(results);
  return textio::endListWrite(state);
}

Condition listText(std::string_view chars) {
  textio::ListWriteState state = textio::beginListWrite(results);
  textio::putCharacterItem(state, chars.data(), chars.size());
  return textio::endListWrite(state);
}

// The verdict of a probe that is neither equal to nor greater than x.
Condition listVerdict(std::string_view verdict, std::string_view label, float difference) {
  textio::ListWriteState state = textio::beginListWrite(results);
  textio::putCharacterItem(state, verdict.data(), verdict.size());
  textio::putCharacterItem(state, label.data(), label.size());
  textio::putSingleItem(state, difference);
  return textio::endListWrite(state);
}

// A probe line's first part: label, probe, its fraction; left open for the
// verdict.
Condition probeLine(const textio::Format& format, std::string_view label, float probe) {
  return formattedWrite(results, format,
                        {characterItem(label), singleItem(probe), singleItem(fraction(probe))});
}

Condition greaterVerdict(const textio::Format& format, std::string_view verdict,
                         std::string_view label, float probe, float x) {
  return formattedWrite(
      results, format,
      {characterItem(verdict), characterItem(label), singleItem(subtractSingle(probe, x))});
}

Condition equalVerdict(const textio::Format& format, std::string_view verdict) {
  return formattedWrite(results, format, {characterItem(verdict)});
}

}  // namespace

Condition s1() {
  return formattedWrite(console, formats::s1, {characterItem("Input file name (NO extension): ")});
}

Condition s2(char* baseName) { return textio::readCharacter(baseName, nameLength, nameLength); }

Condition s3(const char* resultsName) {
  return textio::openResults(std::string_view(resultsName, nameLength));
}

Condition s4() {
  return formattedWrite(results, formats::s4, {characterItem(" Model: x =s*2^exponent*fractie")});
}

Condition s5() {
  return formattedWrite(results, formats::s5,
                        {characterItem(" exponent =exponent(x); fractie =fraction(x);")});
}

Condition s6() {
  return formattedWrite(
      results, formats::s6,
      {characterItem(" x: real(4)"), characterItem(" ULP(x) =2**(exponent(x) -24)")});
}

Condition s7() { return listBlank(); }
Condition s8() { return listText("x1 =x +ULP(x)"); }
Condition s9() { return listText("x2 =x +ULP(x)/2."); }
Condition s10() { return listText("[x3 =x +ULP(x)/4.]"); }

Condition s11() {
  return formattedWrite(console, formats::s11,
                        {characterItem(" Input xStart, xEnd (0=stop), xStep: ")});
}

Condition s12(float& xStart, float& xEnd, float& xStep) {
  float* const targets[] = {&xStart, &xEnd, &xStep};
  return textio::readSingles(targets, 3);
}

void s13() { textio::stopRun({}); }

Condition s14() { return listBlank(); }
Condition s15() { return formattedWrite(results, formats::s15, {}); }

Condition s16() {
  return formattedWrite(results, formats::s16,
                        {characterItem(" x"), characterItem("fractie(x)"),
                         characterItem("exponent(x)"), characterItem(" ULP(x)")});
}

Condition s17(float x, float ulp) {
  return formattedWrite(results, formats::s17,
                        {characterItem("x: "), singleItem(x), singleItem(fraction(x)),
                         textio::integerItem(exponent(x)), singleItem(ulp)});
}

Condition s18() { return listBlank(); }
Condition s19(float x1) { return probeLine(formats::s19, "x1:", x1); }
Condition s20() { return equalVerdict(formats::s20, "x1 =x"); }
Condition s21(float x1, float x) { return greaterVerdict(formats::s21, "x1 >x", "x1-x = ", x1, x); }
Condition s22(float x1, float x) {
  return listVerdict("x1 <x", ";\tx1-x =", subtractSingle(x1, x));
}
Condition s23(float x2) { return probeLine(formats::s23, "x2:", x2); }
Condition s24() { return equalVerdict(formats::s24, "x2 =x"); }
Condition s25(float x2, float x) { return greaterVerdict(formats::s25, "x2 >x", "x2-x = ", x2, x); }
Condition s26(float x2, float x) {
  return listVerdict("x2 <x", ";\tx2-x =", subtractSingle(x2, x));
}
Condition s27() { return listBlank(); }
Condition s28(float x3) { return probeLine(formats::s28, "x3:", x3); }
Condition s29(float x3, float x) { return greaterVerdict(formats::s29, "x3 >x", "x3-x = ", x3, x); }
Condition s30() { return equalVerdict(formats::s30, "x3 =x"); }

Condition s31() {
  return formattedWrite(console, formats::s31, {characterItem(" Another Range? (Y,y / char):")});
}

Condition s32(char& reply) { return textio::readCharacter(&reply, 1, 1); }

Condition s33() { return formattedWrite(results, formats::s15, {}); }

Condition s34(std::string_view resultsName) {
  return formattedWrite(console, formats::s34,
                        {characterItem("Fisier de rezultate: "), characterItem(resultsName)});
}

Condition s35() {
  return formattedWrite(console, formats::s35, {characterItem("Apasa orice tasta")});
}

}  // namespace explore
