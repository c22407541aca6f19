// List-directed output: the leading blank, character items joined as they
// are, singles in their 15-column field, the 80-column line rule, and a
// list-directed record continuing a line left open by a $ format.
#include <bit>
#include <cstdint>
#include <string>
#include <variant>
#include <vector>

#include <gtest/gtest.h>

#include "explore/layouts.h"
#include "tests/support/output_testing.h"
#include "textio/formatted.h"
#include "textio/listout.h"
#include "textio/numedit.h"
#include "textio/units.h"

using namespace textio;
using namespace outputtest;

namespace {

// Builds a float from its exact bit pattern, so a test can name a NaN, an infinity or -0.0 without
// going through a decimal literal. The volatile copy makes the bits a run-time value that the
// compiler cannot fold into a constant.
float fromBits(std::uint32_t bits) {
  volatile std::uint32_t held = bits;
  return std::bit_cast<float>(held);
}

using Item = std::variant<std::string, float>;

// One list-directed statement with the items in order.
std::string listWrite(std::int32_t unit, const std::vector<Item>& items) {
  // The state carries one statement from begin through the items to the end, so the calls must
  // keep this order. With no items the loop is skipped and begin and end alone must still give a
  // record.
  ListWriteState state = beginListWrite(unit);
  for (const Item& item : items) {
    if (const auto* text = std::get_if<std::string>(&item)) {
      static_cast<void>(putCharacterItem(state, text->data(), text->size()));  // the end returns it
    } else {
      static_cast<void>(putSingleItem(state, std::get<float>(item)));
    }
  }
  // The result is the statement's condition as text; "0" is what the tests expect of a statement
  // that succeeds.
  return describe(endListWrite(state));
}

class ListDirected : public ::testing::Test, protected ResultsCapture {
 protected:
  static std::string written(const std::vector<Item>& items, std::string* condition = nullptr) {
    return captured([&] { return listWrite(resultsUnit, items); }, condition);
  }
};

struct Case {
  const char* what;
  std::vector<Item> items;
  std::string expected;  // the record or records, terminators included
};

// Each case runs in its own capture: the lambda's return value arrives in `condition`, while the
// captured output is the function result. Both are checked, so right text with a failing condition
// still fails the case.
void runCases(const std::vector<Case>& cases) {
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::string condition;
    std::string out = ResultsCapture::captured([&] { return listWrite(resultsUnit, c.items); }, &condition);
    EXPECT_EQ(out, c.expected);
    EXPECT_EQ(condition, "0");
  }
}

// 1.0 in the list-directed single's field (1PG15.7E2): fixed form in the
// first 11 columns, the exponent's 4 columns blank.
const std::string oneField = "   1.000000    ";

// The records of the program's list-directed statements, as the statement
// table gives them.
TEST_F(ListDirected, TheProgramsRecords) {
  const float nan = fromBits(0x7fc00000u);
  // Sign bit set, exponent field 0x67 = 103, fraction 0: -(2^(103-127)) = -2^-24, which prints as
  // -5.9604645E-08.
  const float minusUlpHalf = fromBits(0xb3800000u);  // -2^-24
  const float one = fromBits(0x3f800000u);
  const float zero = fromBits(0x00000000u);
  const float minusZero = fromBits(0x80000000u);
  runCases({
      {"no items: one blank", {}, " \r\n"},
      {"one text", {std::string("x1 =x +ULP(x)")}, " x1 =x +ULP(x)\r\n"},
      {"one text with brackets", {std::string("[x3 =x +ULP(x)/4.]")}, " [x3 =x +ULP(x)/4.]\r\n"},
      {"text, text, NaN", {std::string("x1 <x"), std::string(";\tx1-x ="), nan}, " x1 <x;\tx1-x = NaN           \r\n"},
      {"text, text, -5.9604645E-08",
       {std::string("x1 <x"), std::string(";\tx1-x ="), minusUlpHalf},
       " x1 <x;\tx1-x = -5.9604645E-08\r\n"},
      {"text, text, 1.0", {std::string("x1 <x"), std::string(";\tx1-x ="), one}, " x1 <x;\tx1-x =   1.000000    \r\n"},
      {"text, text, +0.0", {std::string("x2 <x"), std::string(";\tx2-x ="), zero}, " x2 <x;\tx2-x =  0.0000000E+00\r\n"},
      {"text, text, -0.0 has no minus sign",
       {std::string("x2 <x"), std::string(";\tx2-x ="), minusZero},
       " x2 <x;\tx2-x =  0.0000000E+00\r\n"},
  });
  // The three-item record is always 29 characters.
  for (float value : {nan, minusUlpHalf, one, zero, fromBits(0xff800000u), fromBits(0x7f7fffffu)}) {
    // The list adds negative infinity (0xff800000) and the largest finite single (0x7f7fffff) to
    // the values above, so the width is also held at the extremes.
    std::string out = written({std::string("x1 <x"), std::string(";\tx1-x ="), value});
    // 1 leading blank + 5 for "x1 <x" + 8 for the second text (its tab counts as one) + 15 for the
    // single = 29; the other 2 are the CR and LF.
    EXPECT_EQ(out.size(), 29u + 2u) << out;
  }
}

TEST_F(ListDirected, Layout) {
  const float one = fromBits(0x3f800000u);
  const std::string a50(50, 'a'), b40(40, 'b'), a70(70, 'a'), long100(100, 'L'), exact79(79, 'e'), exact80(80, 'f');
  // After the leading blank and 64 (65) characters, 15 (14) columns are
  // left of the 80.
  const std::string a64(64, 'a'), a65(65, 'a');
  runCases({
      {"a single first brings its own leading blank", {one}, oneField + "\r\n"},
      {"text after a single: one blank between", {one, std::string("ab")}, oneField + " ab\r\n"},
      {"two singles: their fields side by side", {one, one}, oneField + oneField + "\r\n"},
      {"an empty text still gets the leading blank", {std::string()}, " \r\n"},
      {"79 characters fill the line after the leading blank", {exact79}, " " + exact79 + "\r\n"},
      {"a text that does not fit the rest of the line starts a new record",
       {a50, b40},
       " " + a50 + "\r\n " + b40 + "\r\n"},
      {"a single that does not fit the rest of the line starts a new record",
       {a70, one},
       " " + a70 + "\r\n" + oneField + "\r\n"},
      {"a single with exactly its 15 columns left stays on the record", {a64, one}, " " + a64 + oneField + "\r\n"},
      {"a single with 14 columns left starts a new record",
       {a65, one},
       " " + a65 + "\r\n" + oneField + "\r\n"},
      {"a text of exactly 80 characters is split after its leading blank",
       {exact80},
       " " + exact80.substr(0, 79) + "\r\n " + exact80.substr(79) + "\r\n"},
      {"a text longer than a line is split over records",
       {long100},
       " " + long100.substr(0, 79) + "\r\n " + long100.substr(79) + "\r\n"},
  });
}

// A probe line ends with $: a less verdict (that of a probe of zero) continues
// the same line with its own leading blank and ends it.
TEST_F(ListDirected, ContinuesALineLeftOpenByAFormat) {
  const float zero = fromBits(0x00000000u);
  std::string condition;
  std::string out = captured(
      [&] {
        const ItemRef items[] = {characterItem("x1:"), singleItem(zero), singleItem(zero)};
        // The format's statement is finished in its own variable first; the operands of + have no
        // fixed order of evaluation, so one joint expression could write the two parts the wrong
        // way round.
        std::string said = describe(formattedWrite(resultsUnit, explore::layouts::probeLine, items));
        return said + " " + listWrite(resultsUnit, {std::string("x1 <x"), std::string(";\tx1-x ="), zero});
      },
      &condition);
  EXPECT_EQ(condition, "0 0");
  // The only CR LF is at the very end, which shows that both statements went into one record.
  EXPECT_EQ(out, "x1:  0.000000         0.000000     x1 <x;\tx1-x =  0.0000000E+00\r\n");
}

TEST(ListDirectedFailures, ReadOnlyResultsFileGives47AndLaterItemsDoNothing) {
  TempDir dir;
  std::string path = readOnlyFile(dir, "ro.rez", "old\r\n");
  // The user is changed within this call because root may write to a file whatever its permission
  // bits say, and the failure under test would then not occur.
  ChildResult r = inChild([&] {
    if (!becomeNobody()) return std::string("no-privilege-drop");
    // Opening must succeed even though the file is read-only; otherwise the "open:" text fails the
    // comparison below.
    if (textio::Condition opened = openResults(padded260(path))) return "open: " + describe(opened);
    ListWriteState state = beginListWrite(resultsUnit);
    std::string long100(100, 'L');
    // 1+100 characters exceed the line, so a record has to be written during this call and the
    // error shows here, before the end of the statement.
    std::string said = describe(putCharacterItem(state, long100.data(), long100.size()));  // finishes a record
    // This short item would fit on a line, yet it returns the same 47: the state keeps the first
    // failure, and endListWrite reports it again.
    said += " " + describe(putSingleItem(state, 1.0f));
    return said + " " + describe(endListWrite(state));
  });
  if (r.said == "no-privilege-drop") GTEST_SKIP() << "cannot become user 65534 here";
  EXPECT_EQ(r.said, "47 47 47");
  // The old contents must survive unchanged, with nothing appended or truncated by the failed
  // statement.
  EXPECT_EQ(readFile(path), "old\r\n");
}

}  // namespace
