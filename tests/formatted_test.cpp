// The format interpreter: every descriptor, format control stopping at the
// right place, reversion, record buffer growth, run-time widths and the
// errors 105, 68, 66 and 61, on a real results file (unit 1) and on the
// console unit; then the program's formats against whole lines of a
// results file, worked out by hand.
#include <atomic>
#include <bit>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <sys/resource.h>

#include "explore/driver.h"
#include "explore/layouts.h"
#include "tests/support/output_testing.h"
#include "textio/formatted.h"
#include "textio/testing/descriptors.h"
#include "textio/numedit.h"
#include "textio/units.h"

using namespace textio;
using namespace outputtest;
namespace layouts = explore::layouts;

namespace {

// Formats of the cases, in the notation of the statement table.
namespace f {
using namespace textio::descriptors;
constexpr Format literal = format({lit("abc")});
// When the items run out, control still writes literals until it meets a data descriptor, a colon
// or the end of the format. One item "a" therefore gives "atail".
constexpr Format literalAfterField = format({A(), lit("tail")});
// Only the colon differs from the format before it. With no item left the statement ends there, so
// "tail" is not written.
constexpr Format literalAfterColon = format({A(), colon(), lit("tail")});
constexpr Format text = format({A()});
constexpr Format prompt = format({A(), dollar()});
constexpr Format slashThenText = format({slash(), A()});
constexpr Format slashAlone = format({slash()});
constexpr Format empty = format({});
// A tab only moves the position. Blanks appear once something is written past the end of the
// record, and nothing follows here, so the record stays empty.
constexpr Format tabOnly = format({T(10)});
constexpr Format tabRightAtEnd = format({A(), T(50)});
constexpr Format tabRightThenText = format({T(5), A()});
// Columns count from 1: after "abcd", T2 puts "X" on column 2 and the result is "aXcd". The length
// of the record comes from the farthest column written, not from the last position.
constexpr Format tabLeftOverwrites = format({A(), T(2), A()});
constexpr Format tabbedText = format({T(3), A()});
// A text of five characters such as "x1 >x" fills columns 3 to 7. If a second item follows, it
// starts in column 17 and columns 8 to 16 become nine blanks.
constexpr Format verdictAWithColon = format({T(3), A(), colon(), T(17), A()});
constexpr Format verdictAWithoutColon = format({T(3), A(), T(17), A()});
constexpr Format threeFields = format({repeated(3, A())});
// With items a, b and c the first pass writes "ab|". The second pass gives c to the first A and
// stops at the repeated A, which has no item, so no second bar appears.
constexpr Format twoFieldsAndBar = format({repeated(2, A()), lit("|")});
constexpr Format headThenGroup = format({lit("h:"), group(), A(), endGroup()});
// Reversion must go back to the outer group. The inner one holds only a literal and could never
// take the next item.
constexpr Format headThenNestedGroup = format({lit("h:"), group(), A(), group(), lit("x"), endGroup(), endGroup()});
constexpr Format noDataDescriptor = format({lit("x")});
// Reversion repeats only the group, and the A stands outside it. A second item would meet nothing
// but hyphens, so the statement has to fail instead of writing literals without end.
constexpr Format revertsToLiteralsOnly = format({A(), group(2), lit("-"), endGroup()});
// Two passes at each of eight levels give 2^8 = 256 hyphens.
constexpr Format nested8 = format({group(2), group(2), group(2), group(2), group(2), group(2), group(2), group(2),
                                   lit("-"), endGroup(), endGroup(), endGroup(), endGroup(), endGroup(), endGroup(),
                                   endGroup(), endGroup()});
// The first of the three record ends closes the record of the first item; the other two leave
// empty records.
constexpr Format slashes = format({A(), slash(3), A()});
constexpr Format integer5 = format({I(5), lit("|")});
// Two columns cannot hold -132, which needs four.
constexpr Format integer2 = format({I(2), lit("|")});
constexpr Format integerMinimal = format({lit("["), I(0), lit("]")});
// The width is not part of this format. It arrives with the integer, as the second argument of
// integerItem.
constexpr Format integerRunTime = format({A(), I(runTimeWidth), lit("|")});
constexpr Format twoIntegersRunTime = format({I(runTimeWidth), lit("|"), I(runTimeWidth)});
// Under 1P the value -1.0000000E-10 takes 14 characters, one more than this field has.
constexpr Format realTooNarrow = format({P(1), G(13, 7), lit("|")});
// A label of three characters fills columns 1 to 3, the real fills 4 to 17, and T22 leaves four
// blank columns before the last text.
constexpr Format realPlaced = format({A(), P(1), G(14, 7), T(22), A()});
// The P stands before the group, so reversion does not pass it again. The second record shows
// whether the scale factor lasts for the whole statement.
constexpr Format scaleKeptAcrossReversion = format({P(1), group(), G(14, 7), endGroup()});
constexpr Format noScale = format({G(14, 7)});
// One character in column 2147483647 needs a record of about 2 GiB, which is how the memory case
// makes the growth of the buffer fail.
constexpr Format farTab = format({T(2147483647), lit("x")});
}  // namespace f

// The format is held by pointer, so it must outlive the statement. The cases point at constants of
// namespace scope, which do.
struct Statement {
  const Format* format;
  std::vector<ItemRef> items;
};

std::string repeatText(char c, std::size_t n) { return std::string(n, c); }

// Runs the statements in order; the outcome of the last one (or of the first
// that failed).
Condition run(std::int32_t unit, const std::vector<Statement>& statements) {
  Condition outcome;
  for (const Statement& s : statements) {
    outcome = formattedWrite(unit, *s.format, s.items);
    // A Condition converts to true when it carries an error. Stopping here keeps a later statement
    // from replacing that error or adding output after it.
    if (outcome) return outcome;
  }
  return outcome;
}

// Unit 1 on a file of this test process; each case reads what it appended.
class ResultsUnit : public ::testing::Test, protected ResultsCapture {
 protected:
  // Returns the text that the statements added to the results file and puts the described
  // condition into the optional string. It is static so that its address is a plain function
  // pointer, the type runCases takes.
  static std::string written(const std::vector<Statement>& statements, std::string* condition = nullptr) {
    return captured([&] { return describe(run(resultsUnit, statements)); }, condition);
  }
};

struct Case {
  const char* what;
  std::vector<Statement> statements;
  std::string expected;
  // "0" is the text of a statement that ended normally, so only the failing cases spell out a
  // condition.
  std::string condition = "0";
};

// The writer comes in as a pointer because it is a protected member of the fixture, which a free
// function cannot name. A function pointer carries no default arguments, so the condition is
// passed explicitly.
void runCases(const std::vector<Case>& cases, std::string (*writtenBy)(const std::vector<Statement>&, std::string*)) {
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::string condition;
    EXPECT_EQ(writtenBy(c.statements, &condition), c.expected);
    // Checked apart from the text because the two are independent: a field filled with asterisks
    // still ends with "0", while a failed statement gives its number and no text.
    EXPECT_EQ(condition, c.condition);
  }
}

ItemRef chars(std::string_view text) { return characterItem(text); }

TEST_F(ResultsUnit, LayoutDescriptors) {
  const std::string name260 = repeatText('n', 260);
  // Both long texts are named locals, so the string views made from them stay valid until runCases
  // has returned.
  const std::string bigItem = repeatText('b', 100000);
  // Order matters near the end of this table: the short record must come after the
  // 100000-character one, or it would not show that a grown buffer keeps the new record's own
  // length. Cases that leave a line open also hold the statement that closes it.
  runCases(
      {
          {"a literal, no items", {{&f::literal, {}}}, "abc\r\n"},
          {"an empty format writes an empty record", {{&f::empty, {}}}, "\r\n"},
          {"a record with nothing written is empty, the tab adds nothing", {{&f::tabOnly, {}}}, "\r\n"},
          {"a slash alone: two empty records", {{&f::slashAlone, {}}}, "\r\n\r\n"},
          {"a leading slash writes an empty record first", {{&f::slashThenText, {chars("x")}}}, "\r\nx\r\n"},
          {"a leading slash after a record left open only ends that line",
           {{&f::prompt, {chars("p")}}, {&f::slashThenText, {chars("q")}}},
           "p\r\nq\r\n"},
          {"r/ writes r record ends", {{&f::slashes, {chars("a"), chars("b")}}}, "a\r\n\r\n\r\nb\r\n"},
          {"T to the right with nothing after it adds nothing", {{&f::tabRightAtEnd, {chars("ab")}}}, "ab\r\n"},
          {"T to the right, then text: the columns passed are blank",
           {{&f::tabRightThenText, {chars("x")}}},
           "    x\r\n"},
          {"T to the left overwrites; the record keeps its length",
           {{&f::tabLeftOverwrites, {chars("abcd"), chars("X")}}},
           "aXcd\r\n"},
          {"$ leaves the line open; the next record's columns count from its own start",
           {{&f::prompt, {chars("abc")}}, {&f::tabbedText, {chars("x")}}},
           "abc  x\r\n"},
          {"a literal before the next data descriptor is written", {{&f::literalAfterField, {chars("a")}}}, "atail\r\n"},
          {"a colon with no item left stops before what follows",
           {{&f::literalAfterColon, {chars("a")}}},
           "a\r\n"},
          {"a verdict with colon and one item stops at the colon",
           {{&f::verdictAWithColon, {chars("x1 =x")}}},
           "  x1 =x\r\n"},
          {"a verdict without colon and one item stops at its second A; T17 adds nothing",
           {{&f::verdictAWithoutColon, {chars("x2 =x")}}},
           "  x2 =x\r\n"},
          {"a colon with an item left does nothing",
           {{&f::verdictAWithColon, {chars("x1 >x"), chars("x1-x = ")}}},
           "  x1 >x         x1-x = \r\n"},
          {"the separator: 71 hyphens from a repeated group", {{&layouts::separator, {}}}, repeatText('-', 71) + "\r\n"},
          {"groups nested 8 deep multiply their passes", {{&f::nested8, {}}}, repeatText('-', 256) + "\r\n"},
          {"the results file name with a 260-character name: a 281-character record written whole",
           {{&layouts::fileNameMessage, {chars("Fisier de rezultate: "), chars(name260)}}},
           "\r\nFisier de rezultate: " + name260 + "\r\n"},
          {"a 100000-character item grows the buffer", {{&f::text, {chars(bigItem)}}}, bigItem + "\r\n"},
          {"a record after a long one is not padded by the grown buffer", {{&f::text, {chars("short")}}}, "short\r\n"},
          {"an empty character item", {{&f::text, {chars("")}}}, "\r\n"},
      },
      &written);
}

TEST_F(ResultsUnit, ReversionAndRepeats) {
  // Each reversion ends the current record and starts a new one, which is why "a", "b" and "c"
  // land on separate lines with a single A, but on one line when the A has a repeat count of 3.
  runCases(
      {
          {"reversion to the format start: one record per item",
           {{&f::text, {chars("a"), chars("b"), chars("c")}}},
           "a\r\nb\r\nc\r\n"},
          {"reversion to the last outermost group skips what stands before it",
           {{&f::headThenGroup, {chars("a"), chars("b"), chars("c")}}},
           "h:a\r\nb\r\nc\r\n"},
          // The data edit descriptor of the outer group takes the items on
          // reversion, whatever groups follow it inside.
          {"reversion to a group whose inner group has no data descriptor",
           {{&f::headThenNestedGroup, {chars("a"), chars("b")}}},
           "h:ax\r\nbx\r\n"},
          {"a repeated data descriptor takes items over several calls",
           {{&f::threeFields, {chars("a"), chars("b"), chars("c")}}},
           "abc\r\n"},
          {"a repeat count interrupted by the format end resumes after reversion",
           {{&f::twoFieldsAndBar, {chars("a"), chars("b"), chars("c")}}},
           "ab|\r\nc\r\n"},
      },
      &written);
}

TEST_F(ResultsUnit, Errors) {
  // The expected text is empty throughout: a failing statement leaves nothing in the file, even
  // where its first item had a descriptor to go to, as with the "a" of the reversion case.
  runCases(
      {
          {"105: items left and no data descriptor in the format",
           {{&f::noDataDescriptor, {chars("a")}}},
           "",
           "105"},
          {"105: reversion would reach only literals", {{&f::revertsToLiteralsOnly, {chars("a"), chars("b")}}}, "", "105"},
          {"61: a single item for an A field", {{&f::text, {singleItem(1.0f)}}}, "", "61"},
          {"61: an integer item for a G field", {{&f::noScale, {integerItem(1)}}}, "", "61"},
      },
      &written);
  // The condition names the unit of the statement.
  Condition met;
  // The captured text and the described condition do not show the unit, so the Condition itself is
  // carried out of the lambda in met and its fields are checked afterwards.
  EXPECT_EQ(captured([&] {
              met = run(resultsUnit, {{&f::noDataDescriptor, {chars("a")}}});
              return describe(met);
            }),
            "");
  EXPECT_EQ(met.message, 105);
  EXPECT_EQ(met.unit, resultsUnit);
}

// glibc's printf: the decimal integer right-justified in `width` columns.
std::string integerText(std::int32_t value, int width) {
  // The 16 spare characters cover a value wider than its field: the longest, -2147483648, has 11
  // characters and needs a terminator as well. The width must not be negative, since "%*d" would
  // then justify to the left.
  std::string text(static_cast<std::size_t>(width) + 16, '\0');
  int length = std::snprintf(text.data(), text.size(), "%*d", width, value);
  // snprintf returns the length without the terminator. Cutting the string there removes the
  // unused zero bytes, which would otherwise make each comparison fail.
  text.resize(static_cast<std::size_t>(length));
  return text;
}

TEST_F(ResultsUnit, IntegerFields) {
  // The values sit on the edges of their fields: -1234 fills I5 exactly, and -132 is two
  // characters too long for I2. INT32_MIN has no positive counterpart in 32 bits, so an editor
  // that simply negated it would overflow.
  runCases(
      {
          {"I5", {{&f::integer5, {integerItem(42)}}}, integerText(42, 5) + "|\r\n"},
          {"I5 negative", {{&f::integer5, {integerItem(-1234)}}}, integerText(-1234, 5) + "|\r\n"},
          {"I2 too narrow: asterisks, and the statement goes on", {{&f::integer2, {integerItem(-132)}}}, "**|\r\n"},
          {"I0: minimal width", {{&f::integerMinimal, {integerItem(-132)}}}, "[-132]\r\n"},
          {"I0 of the most negative integer", {{&f::integerMinimal, {integerItem(INT32_MIN)}}}, "[-2147483648]\r\n"},
          {"I0 of zero", {{&f::integerMinimal, {integerItem(0)}}}, "[0]\r\n"},
      },
      &written);
}

// The width function is called when its item is transferred, and only then.
TEST_F(ResultsUnit, RunTimeWidths) {
  struct WidthCase {
    std::int32_t width;
    std::string expected;
    std::string condition;
  };
  // Width 4 is just enough for -132, and 0 asks for the shortest text, as I0 does. A width of -1
  // or above 32767 gives 68, and then the "x" before the field is not written either.
  const WidthCase cases[] = {
      {4, "x-132|\r\n", "0"},
      {7, "x" + integerText(-132, 7) + "|\r\n", "0"},
      {0, "x-132|\r\n", "0"},
      {-1, "", "68"},
      {40000, "", "68"},
      {32768, "", "68"},
  };
  for (const WidthCase& c : cases) {
    SCOPED_TRACE(c.width);
    std::string condition;
    EXPECT_EQ(written({{&f::integerRunTime, {chars("x"), integerItem(-132, c.width)}}}, &condition), c.expected);
    EXPECT_EQ(condition, c.condition);
  }
  std::string condition;
  // The largest width that is accepted. The record has 1 + 32767 + 1 characters, and its line end
  // adds two more.
  std::string wide = written({{&f::integerRunTime, {chars("x"), integerItem(5, 32767)}}}, &condition);
  EXPECT_EQ(condition, "0");
  // Comparing inside EXPECT_TRUE makes a failure report only the size, not two texts of more than
  // 32000 characters.
  EXPECT_TRUE(wide == "x" + integerText(5, 32767) + "|\r\n") << "a record of " << wide.size() << " characters";

  // With no item left the statement ends at the descriptor: no 68.
  EXPECT_EQ(written({{&f::integerRunTime, {chars("x")}}}, &condition), "x\r\n");
  EXPECT_EQ(condition, "0");

}

// Each run-time width field takes the width that comes with its own item:
// two fields of one statement get two widths, a field after reversion the
// width of its new item, and an integer given without a width fails as a
// bad width.
TEST_F(ResultsUnit, RunTimeWidthComesWithItsItem) {
  struct WidthCase {
    const char* what;
    std::vector<ItemRef> items;
    std::string expected;
    std::string condition;
  };
  // With three items the first pass writes 7 in one column, the bar and 8 in two columns.
  // Reversion then starts a record in which the first field takes 9 with width 3, and the
  // statement stops at the second field, after the bar.
  const WidthCase cases[] = {
      {"two fields, two widths", {integerItem(7, 1), integerItem(8, 2)}, "7| 8\r\n", "0"},
      {"after reversion the field takes its new item's width",
       {integerItem(7, 1), integerItem(8, 2), integerItem(9, 3)}, "7| 8\r\n  9|\r\n", "0"},
      {"no item for the second field", {integerItem(7, 1)}, "7|\r\n", "0"},
      {"an integer without a width", {integerItem(7)}, "", "68"},
      {"an item of the wrong kind", {chars("x")}, "", "61"},
  };
  for (const WidthCase& c : cases) {
    SCOPED_TRACE(c.what);
    std::string condition;
    EXPECT_EQ(written({{&f::twoIntegersRunTime, c.items}}, &condition), c.expected);
    EXPECT_EQ(condition, c.condition);
  }
}

float fromBits(std::uint32_t bits) {
  // Reading through a volatile makes the compiler load the pattern at run time, so the value
  // cannot be folded into a constant and the formatting is done on a real run-time single.
  volatile std::uint32_t held = bits;
  return std::bit_cast<float>(held);
}

TEST_F(ResultsUnit, RealFields) {
  const float one = fromBits(0x3f800000u);        // 1.0
  const float big = fromBits(0x501502f9u);        // 1.0E+10
  const float tiny = fromBits(0xaedbe6ffu);       // -1.0E-10
  // A value of 1.0E+10 under 1PG14.7 is one blank, 1.0000000 and E+10, exactly 14 columns. The 1.0
  // of the first case is set in fixed form instead and ends in four blanks, which add to the four
  // that T22 leaves.
  runCases(
      {
          {"G14.7 in columns 4 to 17, T22 leaves 18 to 21 blank",
           {{&f::realPlaced, {chars("x: "), singleItem(one), chars("|")}}},
           "x:   1.000000        |\r\n"},
          {"1PG13.7 that does not fit: 13 asterisks, the statement ends normally",
           {{&f::realTooNarrow, {singleItem(tiny)}}},
           repeatText('*', 13) + "|\r\n"},
          {"the scale factor holds after a reversion",
           {{&f::scaleKeptAcrossReversion, {singleItem(big), singleItem(big)}}},
           " 1.0000000E+10\r\n 1.0000000E+10\r\n"},
          {"without P the scale factor is 0, which the field editor leaves to asterisks",
           {{&f::noScale, {singleItem(big)}}},
           repeatText('*', 14) + "\r\n"},
      },
      &written);
}

// --- the console unit and failures of the unit beneath ------------------

TEST(ConsoleUnit, PromptStaysOpenAndConditionsNameTheUnit) {
  // The statements run in a child process, and the text returned by the lambda comes back as
  // r.said, apart from what reached the console.
  ChildResult r = inChild([] {
    std::string said = describe(run(consoleOutputUnit, {{&layouts::prompt, {chars("Input file name (NO extension): ")}}}));
    said += " " + describe(run(consoleOutputUnit, {{&layouts::lastMessage, {chars("Apasa orice tasta")}}}));
    Condition c = run(consoleOutputUnit, {{&f::noDataDescriptor, {chars("a")}}});
    return said + " " + describe(c) + " unit " + std::to_string(c.unit);
  });
  EXPECT_EQ(r.said, "0 0 105 unit -1");
  // The line end between the two texts closes the line that the prompt left open; no empty line
  // comes between them. The third statement failed, so it adds nothing here.
  EXPECT_EQ(r.console, "Input file name (NO extension): \r\nApasa orice tasta\r\n");
}

TEST(ResultsUnitFailures, WriteFailureEndsTheStatementWith38) {
  TempDir dir;
  std::string path = dir / "full.rez";
  // On Linux /dev/full can be opened but fails each write with ENOSPC. The error therefore comes
  // up while the statement writes, not when the file is opened.
  ASSERT_EQ(symlink("/dev/full", path.c_str()), 0);
  ChildResult r = inChild([&] {
    // The prefix keeps a failed opening from being mistaken for the condition of the write.
    if (textio::Condition opened = openResults(padded260(path))) return "open: " + describe(opened);
    return describe(run(resultsUnit, {{&f::slashThenText, {chars("x")}}}));
  });
  EXPECT_EQ(r.said, "38/ENOSPC");
}

// 66 needs an allocation that fails: the address space is capped in a
// child, then a record is asked to reach column 2147483647.
TEST(ResultsUnitFailures, RecordThatCannotGrowGives66) {
#if defined(ULPX_SANITIZED)
  GTEST_SKIP() << "a sanitizer reserves more address space than the cap allows";
#endif
  TempDir dir;
  std::string path = dir / "big.rez";
  // An address-space limit holds for a whole process, so it is set in a child and the test program
  // keeps its own memory. The file is opened before the cap, which leaves the growth of the record
  // as the step under test.
  ChildResult r = inChild([&] {
    if (textio::Condition opened = openResults(padded260(path))) return "open: " + describe(opened);
    // Both the soft and the hard limit become 512 MiB, about a quarter of what the record would
    // need.
    rlimit cap{512u << 20, 512u << 20};
    setrlimit(RLIMIT_AS, &cap);
    // An emulator such as qemu-user accepts the cap but does not apply it;
    // the record would then be written whole, gigabytes of it.
    void* volatile beyondCap = std::malloc(std::size_t{1} << 30);
    // One GiB is above the cap, so an allocation that succeeds proves that the limit is not
    // enforced. The skip is left to the parent, because GTEST_SKIP returns no value and this
    // lambda has to return a string.
    if (beyondCap != nullptr) return std::string("cap not applied");
    return describe(run(resultsUnit, {{&f::farTab, {}}}));
  });
  if (r.said == "cap not applied") GTEST_SKIP() << "this system does not apply an address-space cap";
  EXPECT_EQ(r.said, "66");
  // The file must still be empty: a record that cannot grow is not written in part.
  EXPECT_EQ(readFile(path), "");
}

// --- the program's formats against lines worked out by hand --------------

// The value line with its five items.
// The exponent's field is as wide as its text, as the driver makes it.
Statement valueLineStatement(float x, float fraction, std::int32_t exponent, float ulp) {
  // Counts the sign too: 1 gives width 1 and -132 gives width 4. The width has to travel with the
  // item, since an integer without one would end the statement with 68. In the expected lines the
  // ULP field starts in the same column for both.
  const auto width = static_cast<std::int32_t>(std::to_string(exponent).size());
  return {&layouts::valueLine,
          {chars("x: "), singleItem(x), singleItem(fraction), integerItem(exponent, width), singleItem(ulp)}};
}

TEST_F(ResultsUnit, ProgramLinesOfAResultsFile) {
  using namespace explore::layouts;
  const float one = fromBits(0x3f800000u);           // 1.0
  const float half = fromBits(0x3f000000u);          // 0.5
  // The next single above 1.0. With seven significant digits it still prints as 1.000000, so in
  // the x1 line the step shows only in the fraction, 0.5000001.
  const float oneUp = fromBits(0x3f800001u);         // 1 + 2^-23
  const float halfUp = fromBits(0x3f000001u);        // 0.5 + 2^-24
  const float ulpOne = fromBits(0x34000000u);        // 2^-23
  // Serves as a ULP, as the value of x3 and as x3-x. The probe line prints it with seven digits
  // after the point, 5.9604645E-08, and the ULP field with six, 5.960464E-08.
  const float ulpHalf = fromBits(0x33800000u);       // 2^-24
  const float minusOne = fromBits(0xbf800000u);
  const float minusHalf = fromBits(0xbf000000u);
  const float zero = fromBits(0x00000000u);
  // The pattern is 71362 units of 2^-149, which equals (71362 / 2^17) * 2^-132. That gives the
  // fraction below and the exponent -132 used in the last case.
  const float subnormal = fromBits(0x000116c2u);     // 1E-40 as a single
  const float subnormalFraction = fromBits(0x3f0b6100u);  // 71362 / 2^17
  // Where a case has a probe line and a verdict, the first statement leaves its line open and the
  // second continues it. The tabs of the verdict count from its own start, so its two leading
  // blanks come on top of what the probe line wrote.
  runCases(
      {
          {"column heads",
           {{&columnHeads, {chars(" x"), chars("fractie(x)"), chars("exponent(x)"), chars(" ULP(x)")}}},
           "      x              fractie(x)     exponent(x)   ULP(x)\r\n"},
          {"the value line for 1.0",
           {valueLineStatement(one, half, 1, ulpOne)},
           "\r\nx:   1.000000        0.5000000      1             1.192093E-07\r\n"},
          {"x1 line with its greater verdict",
           {{&probeLine, {chars("x1:"), singleItem(oneUp), singleItem(halfUp)}},
            {&verdictWithColon, {chars("x1 >x"), chars("x1-x = "), singleItem(ulpOne)}}},
           "x1:  1.000000        0.5000001      x1 >x         x1-x =  1.192093E-07\r\n"},
          {"x2 line with its equal verdict",
           {{&probeLine, {chars("x2:"), singleItem(one), singleItem(half)}}, {&verdictWithoutColon, {chars("x2 =x")}}},
           "x2:  1.000000        0.5000000      x2 =x\r\n"},
          {"the value line for -1.0: the negative fraction loses its leading zero",
           {valueLineStatement(minusOne, minusHalf, 1, ulpOne)},
           "\r\nx:  -1.000000        -.5000000      1             1.192093E-07\r\n"},
          {"the value line for -0.5",
           {valueLineStatement(minusHalf, minusHalf, 0, ulpHalf)},
           "\r\nx: -0.5000000        -.5000000      0             5.960464E-08\r\n"},
          {"the value line for 0: zero in fixed form",
           {valueLineStatement(zero, zero, 0, ulpHalf)},
           "\r\nx:   0.000000         0.000000      0             5.960464E-08\r\n"},
          {"x3 line with its greater verdict",
           {{&probeLine, {chars("x3:"), singleItem(ulpHalf), singleItem(half)}},
            {&verdictWithColon, {chars("x3 >x"), chars("x3-x = "), singleItem(ulpHalf)}}},
           "x3: 5.9604645E-08    0.5000000      x3 >x         x3-x =  5.960464E-08\r\n"},
          {"the question after a range: an empty line, the question, no line end",
           {{&question, {chars(" Another Range? (Y,y / char):")}}},
           "\r\n Another Range? (Y,y / char):"},
          {"a model line, then the type and ULP lines",
           {{&singleText, {chars(" Model: x =s*2^exponent*fractie")}},
            {&twoTextsOnTwoLines, {chars(" x: real(4)"), chars(" ULP(x) =2**(exponent(x) -24)")}}},
           " Model: x =s*2^exponent*fractie\r\n\r\n x: real(4)\r\n ULP(x) =2**(exponent(x) -24)\r\n"},
      },
      &written);
  // Widest exponent of these cases: its four characters take up columns that are blank after a
  // one-digit exponent. The zero ULP is set in fixed form and ends in four blanks, which belong to
  // the field and must stay in the record.
  runCases({{"the value line for 1E-40: a four-character exponent, ulp zero",
             {valueLineStatement(subnormal, subnormalFraction, -132, zero)},
             "\r\nx:  9.9999461E-41    0.5444489      -132           0.00000    \r\n"}},
           &written);
}

}  // namespace
