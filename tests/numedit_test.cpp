// Numeric field editing: the fields of the program's requests, integer
// fields, and the behaviour at the edges (ties, the G decision, asterisks,
// field bounds).
#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "explore/layouts.h"
#include "textio/binary32.h"
#include "textio/testing/decimal_digits.h"
#include "textio/digits.h"
#include "textio/numedit.h"

namespace {

using textio::numedit::DecimalDigits;
using textio::numedit::DigitMode;
using textio::EditStatus;
using textio::RealFieldSpec;

// The program's requests, named by what the expected fields below are
// written for: 1PG14.7, 1PG13.7, 1PG13.6 and 1PG15.7E2 with zero in
// exponential form.
constexpr RealFieldSpec g14_7 = explore::layouts::fieldRequests[0];
// Thirteen columns are one too few for a negative value in exponential form with d = 7:
// -1.0000000E+07 takes 14, so this request yields asterisks where g14_7 still shows a number.
constexpr RealFieldSpec g13_7 = explore::layouts::fieldRequests[1];
// Same width as g13_7 with one digit less, which leaves room for the sign: -1.000000E+07 fills
// exactly 13 columns. The shorter digit count also moves the point where fixed form gives way to
// exponential form.
constexpr RealFieldSpec g13_6 = explore::layouts::fieldRequests[2];
// Fifteen columns with an explicit two-digit exponent. It differs from the G requests above in its
// special values too: zero comes out as 0.0000000E+00, and NaN stands after a single blank instead
// of at the right edge.
constexpr RealFieldSpec listDirected = explore::layouts::fieldRequests[3];

// Values come from bit patterns read through a volatile, so that nothing is
// folded at compile time.
float fromBits(std::uint32_t bits) {
  volatile std::uint32_t v = bits;
  return textio::binary32::singleOf(v);
}

// The tables below write blanks as "·", so that a field's columns can be
// counted; this turns them into blanks.
std::string blanks(const std::string& shown) {
  std::string out;
  for (std::size_t i = 0; i < shown.size(); ++i) {
    // The shown dot is two bytes in UTF-8, so the extra ++i and the loop's own step together pass
    // over the pair and leave one blank. At the last byte compare clips its length to what is
    // left, so a single trailing byte is simply copied.
    if (shown.compare(i, 2, "\xC2\xB7") == 0) {
      out += ' ';
      ++i;
    } else {
      out += shown[i];
    }
  }
  return out;
}

// The text holds exactly the field's columns, without the guards, and is empty when the width is
// zero or negative.
struct Field {
  std::string text;
  EditStatus status;
};

// Edits into a buffer with guard bytes on both sides and fails the test if
// any guard byte changed.
constexpr int guard = 16;
// This character appears in no expected field of these tests, so a stray blank, digit, sign or
// asterisk written over a guard is noticed.
constexpr char guardByte = '\x7E';

Field edit(float value, const RealFieldSpec& request) {
  // A zero or negative width counts as no columns here; cast directly, -1 would become an enormous
  // size. Width 14 gives 46 bytes with the field at indices 16 to 29.
  std::vector<char> buffer(static_cast<std::size_t>(request.width > 0 ? request.width : 0) + 2 * guard, guardByte);
  const EditStatus status = textio::editReal(value, request, buffer.data() + guard);
  for (int i = 0; i < guard; ++i) {
    EXPECT_EQ(buffer[i], guardByte) << "wrote before the field";
    // Counts back from the end of the buffer: for width 14 it covers indices 45 down to 30, the
    // byte right after the field included.
    EXPECT_EQ(buffer[buffer.size() - 1 - i], guardByte) << "wrote past the field";
  }
  // Columns that the edit left untouched still hold the guard byte in this text, so a field
  // written too short fails the comparison as well.
  return {std::string(buffer.data() + guard, buffer.size() - 2 * guard), status};
}

// Same guard scheme as edit, for integer fields, so each integer case also checks the bounds of
// the write.
Field editInt(std::int32_t value, std::int32_t width) {
  std::vector<char> buffer(static_cast<std::size_t>(width > 0 ? width : 0) + 2 * guard, guardByte);
  const EditStatus status = textio::editInteger(value, width, buffer.data() + guard);
  for (int i = 0; i < guard; ++i) {
    EXPECT_EQ(buffer[i], guardByte) << "wrote before the field";
    EXPECT_EQ(buffer[buffer.size() - 1 - i], guardByte) << "wrote past the field";
  }
  return {std::string(buffer.data() + guard, buffer.size() - 2 * guard), status};
}

// An empty string does not count as asterisks, so a field without width needs its status checked
// directly. The tests use this to derive the status from the text: a field is either wholly
// asterisks with overflow, or has none of that and is ok.
bool allAsterisks(const std::string& s) { return !s.empty() && s.find_first_not_of('*') == std::string::npos; }

// ---------------------------------------------------------------------------

struct RenderingCase {
  const char* name;
  // A bit pattern rather than a literal, so that signed zeros, NaN and the smallest subnormal are
  // stated exactly.
  std::uint32_t bits;
  const char* g14_7;
  const char* g13_7;
  const char* g13_6;
  const char* listDirected;
};

// The columns are 14, 13, 13 and 15 wide. A finite value in fixed form ends in four blanks, where
// the exponent would stand. The tie rows pin rounding to even: 1.0078125 to seven digits is
// 1.007812|5 and keeps the 2, while 1.0234375 is 1.023437|5 and goes up to 8.
const RenderingCase renderings[] = {
    {"1.0", 0x3F800000, "··1.000000····", "·1.000000····", "··1.00000····", "···1.000000····"},
    {"0.1", 0x3DCCCCCD, "·0.1000000····", "0.1000000····", "·0.100000····", "··0.1000000····"},
    {"123.456", 0x42F6E979, "··123.4560····", "·123.4560····", "··123.456····", "···123.4560····"},
    {"-2.5", 0xC0200000, "·-2.500000····", "-2.500000····", "·-2.50000····", "··-2.500000····"},
    {"-0.75", 0xBF400000, "-0.7500000····", "-.7500000····", "-0.750000····", "·-0.7500000····"},
    {"1.0078125 (tie)", 0x3F810000, "··1.007812····", "·1.007812····", "··1.00781····", "···1.007812····"},
    {"1.0234375 (tie)", 0x3F830000, "··1.023438····", "·1.023438····", "··1.02344····", "···1.023438····"},
    {"0.50390625 (tie)", 0x3F010000, "·0.5039062····", "0.5039062····", "·0.503906····", "··0.5039062····"},
    {"2^-12 (tie)", 0x39800000, "·2.4414062E-04", "2.4414062E-04", "·2.441406E-04", "··2.4414062E-04"},
    {"2^-11 (tie under .6)", 0x3A000000, "·4.8828125E-04", "4.8828125E-04", "·4.882812E-04", "··4.8828125E-04"},
    {"0.99999994", 0x3F7FFFFF, "·0.9999999····", "0.9999999····", "··1.00000····", "··0.9999999····"},
    {"9999999.0", 0x4B18967F, "··9999999.····", "·9999999.····", "·9.999999E+06", "···9999999.····"},
    {"1.0E7", 0x4B189680, "·1.0000000E+07", "1.0000000E+07", "·1.000000E+07", "··1.0000000E+07"},
    {"-1.0E7", 0xCB189680, "-1.0000000E+07", "*************", "-1.000000E+07", "·-1.0000000E+07"},
    {"0.099999994", 0x3DCCCCCC, "·9.9999994E-02", "9.9999994E-02", "·0.100000····", "··9.9999994E-02"},
    {"1.0E-5", 0x3727C5AC, "·9.9999997E-06", "9.9999997E-06", "·1.000000E-05", "··9.9999997E-06"},
    {"3.4028235E38", 0x7F7FFFFF, "·3.4028235E+38", "3.4028235E+38", "·3.402823E+38", "··3.4028235E+38"},
    {"2^-149", 0x00000001, "·1.4012985E-45", "1.4012985E-45", "·1.401298E-45", "··1.4012985E-45"},
    {"+0.0", 0x00000000, "··0.000000····", "·0.000000····", "··0.00000····", "··0.0000000E+00"},
    {"-0.0", 0x80000000, "··0.000000····", "·0.000000····", "··0.00000····", "··0.0000000E+00"},
    {"+Infinity", 0x7F800000, "·Infinity·····", "·Infinity····", "·Infinity····", "·Infinity······"},
    {"-Infinity", 0xFF800000, "·-Infinity····", "·-Infinity···", "·-Infinity···", "·-Infinity·····"},
    {"NaN", 0x7FC00000, "···········NaN", "··········NaN", "··········NaN", "·NaN···········"},
};

TEST(EditRealTest, ProgramRequestsGiveTheirFields) {
  for (const RenderingCase& c : renderings) {
    const float value = fromBits(c.bits);
    const std::pair<const RealFieldSpec*, const char*> columns[] = {
        {&g14_7, c.g14_7}, {&g13_7, c.g13_7}, {&g13_6, c.g13_6}, {&listDirected, c.listDirected}};
    for (const auto& [request, shown] : columns) {
      const std::string expected = blanks(shown);
      const Field got = edit(value, *request);
      EXPECT_EQ(got.text, expected) << c.name << " in width " << request->width << "." << request->digits;
      // The expected status follows from the expected text. Only -1.0E7 under g13_7 is asterisks
      // in this table, so every other field must report ok.
      EXPECT_EQ(got.status, allAsterisks(expected) ? EditStatus::overflow : EditStatus::ok) << c.name;
    }
  }
}

TEST(EditRealTest, NaNPayloadAndSignNeverShow) {
  // All five have the exponent bits set and a nonzero fraction, which makes them NaN. They cover
  // both signs, the top fraction bit set and clear, and the smallest and largest payloads.
  for (std::uint32_t bits : {0x7FC00000u, 0xFFC00000u, 0x7F800001u, 0xFFFFFFFFu, 0x7FA5A5A5u}) {
    EXPECT_EQ(edit(fromBits(bits), g14_7).text, "           NaN") << std::hex << bits;
    EXPECT_EQ(edit(fromBits(bits), listDirected).text, " NaN           ") << std::hex << bits;
  }
}

// ---------------------------------------------------------------------------

TEST(EditRealTest, DecisionIsMadeOnTheDecisionDigits) {
  // 0.099999994 rounded to nine places keeps the digits 99999994 with u = -1.
  const float value = fromBits(0x3DCCCCCC);
  // Nine places is the finest rounding asked for here, and 14 caps the significant digits. The
  // result reads as 0.99999994 times 10^-1, so the leading zero after the point is carried by the
  // exponent and is not among the digits.
  const DecimalDigits decision = textio::numedit::decimalDigits(value, DigitMode::fixed, 9, 14);
  EXPECT_EQ(std::string(decision.digit, decision.count), "99999994");
  EXPECT_EQ(decision.exponent, -1);
  // Under .7 the eighth digit 4 does not carry: exponential.  Under .6 the
  // seventh digit 9 carries to 0.1: fixed with six places.
  EXPECT_EQ(edit(value, g13_7).text, "9.9999994E-02");
  EXPECT_EQ(edit(value, g13_6).text, " 0.100000    ");
}

TEST(EditRealTest, ValueThatWouldRoundUpToTenToTheDGoesExponential) {
  // To six digits 999999.5 would become 1000000, which has no fixed form with d = 6. Exponential
  // form shows seven digits and so holds the value exactly.
  EXPECT_EQ(edit(fromBits(0x497423F8), g13_6).text, " 9.999995E+05");  // 999999.5
  // One bit pattern lower, the value rounds down to 999999. All six digits stand before the point,
  // so no places follow it, only the four blanks.
  EXPECT_EQ(edit(fromBits(0x497423F7), g13_6).text, "  999999.    ");  // 999999.4375
}

// The mode decides what count means: places after the decimal point in fixed mode, digits in total
// in significant mode. The exponent u places the point, with the value read as 0.digits times
// 10^u.
struct TieCase {
  const char* name;
  std::uint32_t bits;
  DigitMode mode;
  int count;
  const char* digits;
  int exponent;
};

// Each tie is exact in binary, so rounding must look at the last kept digit: 10000015 is 1000001|5
// and goes up to 1000002, while 10000005 is 1000000|5 and stays. With no places, 0.5 lies between
// 0 and 1 and goes to 0, which is shown as no digits at all; 0.75 is no tie and becomes 1, raising
// u from 0 to 1.
TEST(DecimalDigitsTest, TiesGoToTheEvenDigitOnTheExactValue) {
  const TieCase cases[] = {
      {"1.0078125 to 6 places", 0x3F810000, DigitMode::fixed, 6, "1007812", 1},
      {"1.0234375 to 6 places", 0x3F830000, DigitMode::fixed, 6, "1023438", 1},
      {"2^-12 to 8 digits", 0x39800000, DigitMode::significant, 8, "24414062", -3},
      {"2^-11 to 7 digits", 0x3A000000, DigitMode::significant, 7, "4882812", -3},
      {"2.5 to 0 places", 0x40200000, DigitMode::fixed, 0, "2", 1},
      {"3.5 to 0 places", 0x40600000, DigitMode::fixed, 0, "4", 1},
      {"0.5 to 0 places (rounds to zero)", 0x3F000000, DigitMode::fixed, 0, "", 0},
      {"0.75 to 0 places (one unit)", 0x3F400000, DigitMode::fixed, 0, "1", 1},
      {"10000015 to 7 digits", 0x4B18968F, DigitMode::significant, 7, "1000002", 8},
      {"10000005 to 7 digits", 0x4B189685, DigitMode::significant, 7, "1000000", 8},
  };
  for (const TieCase& c : cases) {
    const DecimalDigits d = textio::numedit::decimalDigits(fromBits(c.bits), c.mode, c.count);
    EXPECT_EQ(std::string(d.digit, d.count), c.digits) << c.name;
    // A value rounded to zero has no digits, and its exponent is not compared; the 0 in that row
    // is only a filler.
    if (d.count > 0) {
      EXPECT_EQ(d.exponent, c.exponent) << c.name;
    }
  }
}

TEST(DecimalDigitsTest, CarryOutOfTheFirstDigitRaisesTheExponent) {
  // 0.99999994 to 6 significant digits: 1.00000, u from 0 to 1.
  const DecimalDigits d = textio::numedit::decimalDigits(fromBits(0x3F7FFFFF), DigitMode::significant, 6);
  // 999999|94 rounds up through all its nines, yet the result keeps the six digits asked for
  // instead of growing to seven.
  EXPECT_EQ(std::string(d.digit, d.count), "100000");
  EXPECT_EQ(d.exponent, 1);
}

TEST(DecimalDigitsTest, LongRequestsGiveTheExactExpansion) {
  // 0.1f is exactly 0.100000001490116119384765625.
  const DecimalDigits twenty = textio::numedit::decimalDigits(fromBits(0x3DCCCCCD), DigitMode::significant, 20);
  // The cut falls at 10000000149011611938|4765625, so the last digit stays as it is.
  EXPECT_EQ(std::string(twenty.digit, twenty.count), "10000000149011611938");
  EXPECT_EQ(twenty.exponent, 0);
  // Past the 27 significant digits of the expansion every digit is zero.
  const DecimalDigits many = textio::numedit::decimalDigits(fromBits(0x3DCCCCCD), DigitMode::significant, 300);
  EXPECT_EQ(many.count, 300);
  std::string digits;
  // Reading through at() covers all 300 positions: the 27 digits of the expansion, then 273 that
  // must come back as '0'.
  for (int i = 0; i < many.count; ++i) digits += many.at(i);
  EXPECT_EQ(digits, "100000001490116119384765625" + std::string(273, '0'));
  // 2^-149 has 105 significant digits, ending in ...5.
  const DecimalDigits tiny = textio::numedit::decimalDigits(fromBits(0x00000001), DigitMode::significant, 110);
  EXPECT_EQ(tiny.exponent, -44);
  // These are leading digits of a longer result and therefore unrounded; asked for eight digits,
  // the same value gives 14012985.
  EXPECT_EQ(std::string(tiny.digit, 8), "14012984");
  EXPECT_EQ(tiny.at(104), '5');
  EXPECT_EQ(tiny.at(105), '0');
}

// Nine places would need 48 digits, since 39 stand before the point. The cap cuts at
// 34028234663852|88..., which rounds up to ...853, and the exponent still tells the true size.
TEST(DecimalDigitsTest, FixedModeHonoursTheCapOnSignificantDigits) {
  // 3.4028235E38 to nine places, at most 14 significant digits.
  const DecimalDigits d = textio::numedit::decimalDigits(fromBits(0x7F7FFFFF), DigitMode::fixed, 9, 14);
  EXPECT_EQ(std::string(d.digit, d.count), "34028234663853");
  EXPECT_EQ(d.exponent, 39);
}

// ---------------------------------------------------------------------------

struct OverflowCase {
  const char* name;
  std::uint32_t bits;
  // The initializers below give, in order, the width, d, e, the scale factor and whether zero
  // takes the fixed form.
  RealFieldSpec request;
};

// Most rows miss by little. Infinity needs a blank before its eight letters, so 9 columns, and
// -Infinity needs 10. NaN takes three columns, or four with its leading blank when e is given. In
// width 8 the fixed form has only 8 - 4 = 4 columns for 1.000000. An exponent of +38 cannot be
// written with e = 1.
TEST(EditRealTest, FieldsThatDoNotFitBecomeAsterisks) {
  const OverflowCase cases[] = {
      {"negative exponential form under 1PG13.7", 0xB727C5AC, g13_7},  // -1.0E-5
      {"Infinity in 8 columns", 0x7F800000, {8, 7, 0, 1, true}},
      {"-Infinity in 9 columns", 0xFF800000, {9, 7, 0, 1, true}},
      {"NaN in 2 columns", 0x7FC00000, {2, 7, 0, 1, true}},
      {"NaN with e in 3 columns", 0x7FC00000, {3, 7, 2, 1, false}},
      {"exponent wider than e", 0x7F7FFFFF, {15, 7, 1, 1, false}},
      {"fixed form wider than w - n", 0x3F800000, {8, 7, 0, 1, true}},
      {"zero with d = 0 in fixed form", 0x00000000, {14, 0, 0, 1, true}},
      {"scale factor other than 1", 0x3F800000, {14, 7, 0, 0, true}},
      {"negative d", 0x3F800000, {14, -1, 0, 1, true}},
  };
  for (const OverflowCase& c : cases) {
    const Field got = edit(fromBits(c.bits), c.request);
    EXPECT_EQ(got.text, std::string(static_cast<std::size_t>(c.request.width), '*')) << c.name;
    EXPECT_EQ(got.status, EditStatus::overflow) << c.name;
  }
}

// Fixed form under g13_7 has 13 - 4 = 9 columns. -0.7500000 needs 10, so the zero before the point
// is dropped; no digit of the value is lost.
TEST(EditRealTest, NegativeFixedValueLosesItsLeadingZeroButFits) {
  const Field got = edit(fromBits(0xBF400000), g13_7);  // -0.75
  EXPECT_EQ(got.text, "-.7500000    ");
  EXPECT_EQ(got.status, EditStatus::ok);
  EXPECT_EQ(edit(fromBits(0xBDCCCCCD), g13_7).text, "-.1000000    ");  // -0.1
}

TEST(EditRealTest, NoWidthWritesNothing) {
  for (std::int32_t width : {0, -1}) {
    // The buffer consists of guards alone here, so the checks inside edit also prove that nothing
    // was written.
    EXPECT_EQ(edit(1.0f, {width, 7, 0, 1, true}).status, EditStatus::overflow);
  }
}

// Sweeps 19,200 combinations of request and value, most of them with no expected text. Two things
// are checked for each: edit finds its guards intact, and overflow is reported exactly when the
// field is all asterisks.
TEST(EditRealTest, NeverWritesOutsideItsWidth) {
  const std::uint32_t values[] = {0x3F800000, 0xBF400000, 0x7F7FFFFF, 0x00000001, 0x80000000,
                                  0x7F800000, 0xFF800000, 0x7FC00000, 0xCB189680, 0x3DCCCCCC};
  for (std::int32_t width = 1; width <= 40; ++width)
    for (std::int16_t d : {std::int16_t{0}, std::int16_t{1}, std::int16_t{6}, std::int16_t{7}, std::int16_t{12},
                           std::int16_t{20}})
      for (std::int16_t e : {std::int16_t{0}, std::int16_t{1}, std::int16_t{2}, std::int16_t{3}})
        for (bool zeroAsFixed : {true, false})
          for (std::uint32_t bits : values) {
            const Field got = edit(fromBits(bits), {width, d, e, 1, zeroAsFixed});
            EXPECT_EQ(got.status == EditStatus::overflow, allAsterisks(got.text))
                << std::hex << bits << std::dec << " w=" << width << " d=" << d << " e=" << e << ": " << got.text;
          }
  // The widest field a width can ask for: all of it is written, nothing more.
  const Field wide = edit(fromBits(0x3F800000), {32767, 7, 0, 1, true});
  EXPECT_EQ(wide.text.size(), 32767u);
  // The last 14 columns equal the field of g14_7 for 1.0, and the extra width is all leading
  // blanks.
  EXPECT_EQ(wide.text.substr(32767 - 14), "  1.000000    ");
  // Eight characters of number and four trailing blanks put the first nonblank character 12
  // columns before the end.
  EXPECT_EQ(wide.text.find_first_not_of(' '), 32767u - 12);
}

// Both fields fill 26 columns and leave four leading blanks. The fixed one is 22 characters plus
// the four blanks for the exponent, the other 22 characters plus E-45.
TEST(EditRealTest, ManyDigitsStayExact) {
  // 0.1f under G30.20: fixed form, twenty significant digits of the exact value.
  EXPECT_EQ(edit(fromBits(0x3DCCCCCD), {30, 20, 0, 1, true}).text, "    0.10000000149011611938    ");
  // 2^-149 under G30.20: exponential form with 21 digits.
  EXPECT_EQ(edit(fromBits(0x00000001), {30, 20, 0, 1, true}).text, "    1.40129846432481707092E-45");
}

// ---------------------------------------------------------------------------

struct IntegerCase {
  // Signed 32-bit, so the table can include the least value, whose magnitude 2147483648 does not
  // fit the type itself.
  std::int32_t value;
  std::int32_t width;
  const char* shown;
};

// The sign counts as a column: -5 fits width 2 but not 1, and -2147483648 needs 11, so width 10
// gives asterisks. Shorter numbers are right-justified behind blanks.
TEST(EditIntegerTest, FieldsOfEachWidth) {
  const IntegerCase cases[] = {
      {5, 1, "5"},   {-5, 2, "-5"},      {-5, 1, "*"},       {123, 2, "**"},
      {0, 1, "0"},   {7, 3, "··7"},      {-148, 4, "-148"},  {-2147483648, 11, "-2147483648"},
      {-2147483648, 10, "**********"},   {2147483647, 12, "··2147483647"},
  };
  for (const IntegerCase& c : cases) {
    const std::string expected = blanks(c.shown);
    const Field got = editInt(c.value, c.width);
    EXPECT_EQ(got.text, expected) << c.value << " in width " << c.width;
    EXPECT_EQ(got.status, allAsterisks(expected) ? EditStatus::overflow : EditStatus::ok) << c.value;
  }
}

// As with real fields, the buffer holds only guards, so editInt also checks that no byte is
// written.
TEST(EditIntegerTest, NoWidthWritesNothing) { EXPECT_EQ(editInt(1, 0).status, EditStatus::overflow); }

// ---------------------------------------------------------------------------

// The eight-digit conversion works in lanes, and a lane's quotient is only
// exact in its range: every value below 10^6, then a stride through the
// rest up to 10^8 - 1 that lands on every residue class of 10^4 and of 100
// many times, against the C library's digits.
TEST(EightDigitCharsTest, MatchesPrintfDigits) {
  // The eight characters in got have no terminating null, hence the comparison by explicit length.
  // Leading zeros belong to the result: 123 must give 00000123.
  const auto check = [](std::uint32_t v) {
    char got[8];
    textio::storeChars(got, textio::eightDigitChars(v));
    char expected[16];
    std::snprintf(expected, sizeof expected, "%08u", v);
    return std::string(got, 8) == std::string(expected, 8);
  };
  // Shared by both loops, so a broken conversion stops after ten reports instead of flooding the
  // log, and the second loop is skipped if the first one used them up.
  int failures = 0;
  for (std::uint32_t v = 0; v < 1'000'000 && failures < 10; ++v)
    if (!check(v)) ADD_FAILURE() << v, ++failures;
  // The step shares no factor with 100, so any 100 consecutive steps pass through every value of
  // the last two digits. About 9,900 values are tried.
  for (std::uint64_t v = 1'000'000; v < 100'000'000 && failures < 10; v += 9'973)
    if (!check(static_cast<std::uint32_t>(v))) ADD_FAILURE() << v, ++failures;
  // Edges that the stride may miss: the largest value, one whose lower four digits are all zero,
  // and both sides of the change from seven to eight digits.
  for (std::uint32_t v : {99'999'999u, 99'990'000u, 10'000'000u, 9'999'999u, 12'345'678u})
    EXPECT_TRUE(check(v)) << v;
}

}  // namespace
