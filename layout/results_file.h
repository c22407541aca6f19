// The results file's layout as every reader of the file needs it: the kinds
// of line, the preamble's text, the fixed lines, the columns of the value and
// probe lines and the length of each kind of line.  The program's formats
// (explore/layouts.h) are checked against these facts when it is built; the
// picture program, the tests and the benchmarks read results files with
// them.  Standard headers only: the picture program links nothing of the
// program, and includes this alone.
#pragma once

#include <cstddef>
#include <string_view>

namespace layout {

// The kinds of line of a results file, in the order a file first has them.
enum class LineKind {
  preamble,          // the model description, preambleLines
  rangeStart,        // one blank, before a range's first block
  separator,         // 71 hyphens: a new ULP, and the closing line
  columnHeads,       // columnHeads, after a separator
  emptyBeforeValue,  // the empty line before each value line
  value,             // x, its fraction, exponent and ULP
  blankBeforeProbe,  // one blank, before the x1 and the x3 probe lines
  probe,             // a probe, its fraction and the verdict
};

// The preamble, line by line, without line ends.
inline constexpr std::string_view preambleLines[] = {
    " Model: x =s*2^exponent*fractie",
    " exponent =exponent(x); fractie =fraction(x);",
    "",
    " x: real(4)",
    " ULP(x) =2**(exponent(x) -24)",
    " ",
    " x1 =x +ULP(x)",
    " x2 =x +ULP(x)/2.",
    " [x3 =x +ULP(x)/4.]",
};
inline constexpr std::size_t preambleLineCount = sizeof preambleLines / sizeof preambleLines[0];

// The range start and the line before a probe line: one blank.
inline constexpr std::string_view oneBlank = " ";
inline constexpr std::size_t separatorLength = 71;
inline constexpr std::string_view separatorLine =
    "-----------------------------------------------------------------------";
static_assert(separatorLine.size() == separatorLength && separatorLine.find_first_not_of('-') == std::string_view::npos);
inline constexpr std::string_view columnHeads = "      x              fractie(x)     exponent(x)   ULP(x)";

// Columns, counted from 0 at a line's first character; an end is one past
// the field's last column.
//
// The value line: "x: ", x, its fraction, its exponent (as wide as its
// text, from exponentStart), its ULP.
inline constexpr std::string_view valueLabel = "x: ";
inline constexpr std::size_t numberStart = 3, numberEnd = 17;  // x, or the probe of a probe line
inline constexpr std::size_t fractionStart = 21, fractionEnd = 34;
inline constexpr std::size_t exponentStart = 36;
inline constexpr std::size_t ulpStart = 49, ulpEnd = 62;
inline constexpr std::size_t valueLineLength = ulpEnd;

// A probe line: "x1:" ("x2:", "x3:"), the probe and its fraction in the
// columns of the value line, written as a record left open; then the
// verdict's record completes the line.
inline constexpr std::size_t probePartLength = fractionEnd;
// "xK =x" or "xK >x" from verdictStart; the less verdict ("xK <x") is
// list-directed and starts one column before, after the list's blank.
inline constexpr std::size_t verdictStart = 36, lessVerdictStart = 35;
inline constexpr std::size_t verdictLength = 5;
inline constexpr std::size_t equalLineLength = verdictStart + verdictLength;
// The greater verdict: "xK-x = " from greaterDifferenceLabel, then the
// difference up to the line's end.
inline constexpr std::size_t greaterDifferenceLabel = 50, greaterDifferenceStart = 57;
inline constexpr std::size_t greaterLineLength = 70;
// The less verdict: ";\txK-x =" from lessDifferenceLabel, then the
// 15-column list-directed field of the difference.
inline constexpr std::size_t lessDifferenceLabel = 40, lessDifferenceStart = 48;
inline constexpr std::size_t lessLineLength = 63;

}  // namespace layout
