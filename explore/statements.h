// The program's I/O statements: each one a fixed unit, a layout (or the
// list-directed form) and its items.  Every statement returns the condition
// it met; the driver reports it.  Statements that write the same thing are
// one function.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "textio/condition.h"

namespace explore {

using textio::Condition;

// Length of the name variables baseName and resultsName.
inline constexpr std::size_t nameLength = 260;

// The three probes of a value: x + ULP, x + ULP/2 and x + ULP/4.
enum class Probe : std::uint8_t { x1, x2, x3 };

// The dialogue on the console.
Condition writeFileNamePrompt();              // left open for the answer
Condition readBaseName(char* baseName);       // nameLength characters
Condition openResultsFile(const char* resultsName);
Condition writeRangePrompt();                 // left open for the answer
Condition readRange(float& xStart, float& xEnd, float& xStep);
[[noreturn]] void stopAtZeroEnd();
Condition writeAnotherRangeQuestion();        // after an empty line, left open
Condition readReply(char& reply);
Condition writeResultsFileName(std::string_view resultsName);  // without trailing blanks
Condition writePressAnyKey();

// The model description at the top of the results file.
Condition writeModelLine();
Condition writeExponentAndFractionLine();
Condition writeTypeAndUlpLines();
Condition writeProbeDefinition(Probe probe);

// The results of a range.
Condition writeBlankLine();  // one blank: before the probe definitions, a range, the probes, x3
Condition writeSeparator();  // before the column heads, and after the last range
Condition writeColumnHeads();
// The parts of x come from the driver, which computes each once; expDigits
// is the width of the exponent's field, the exponent's digit count.
Condition writeValueLine(float x, float fractionOfX, std::int32_t exponentOfX, std::int32_t expDigits, float ulp);
// A probe line: the probe and its fraction, left open for one verdict.
Condition writeProbeLine(Probe probe, float value, float fractionOfValue);
Condition writeEqualVerdict(Probe probe);
Condition writeGreaterVerdict(Probe probe, float value, float x);
Condition writeLessVerdict(Probe probe, float value, float x);  // x1 and x2 only

}  // namespace explore
