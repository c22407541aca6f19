// List-directed reads of singles (the range read): separators, null values, repeat
// counts, the slash, reading across lines, constants of other types, the
// numeric token rules, and the conditions that end a read.
#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "tests/support/input_feed.h"
#include "textio/input.h"

namespace {

using textio::Condition;

// Values no case produces, so that a target left alone is recognised.
constexpr std::uint32_t sentinelBits[3] = {0x4B3C614Eu, 0xC5A11A11u, 0x3A5A5A5Au};

// What one target should hold after the read. When assigned is false the bits are ignored and the
// target must still hold its sentinel, which tells a null value apart from a zero that was read.
struct Target {
  bool assigned = false;
  std::uint32_t bits = 0;
};
constexpr Target kept{};
// Expectations are kept as bit patterns, because comparing floats would take -0 for 0 and would
// never find a NaN equal to itself.
Target v(float value) { return Target{true, std::bit_cast<std::uint32_t>(value)}; }
Target bits(std::uint32_t pattern) { return Target{true, pattern}; }

// One input with its outcome. The field next is looked at only when message is 0, so failing cases
// carry nullptr there without claiming anything about the rest of the input.
struct ListCase {
  std::string input;
  int message;           // 0: the read succeeds
  Target expected[3];    // the targets afterwards, also after a failure
  const char* next;      // the record a following read gets; nullptr: end of input
};

// Makes an input readable in a failure trace: at most 80 bytes are shown and unprintable ones
// become escapes.
std::string shown(const std::string& bytes) {
  std::string out;
  // The unsigned type matters: a byte such as 0xE9 must give the digit indexes 14 and 9, while a
  // negative char would index outside the digit string.
  for (unsigned char c : bytes.substr(0, 80)) {
    if (c == '\n') out += "\\n";
    else if (c == '\r') out += "\\r";
    else if (c == '\t') out += "\\t";
    else if (c < 32 || c >= 127) out += "\\x" + std::string(1, "0123456789abcdef"[c >> 4]) + "0123456789abcdef"[c & 15];
    else out += static_cast<char>(c);
  }
  // An input of 262144 commas and "\nNEXT\n" ends in "...(262150 bytes)" instead of flooding the
  // log.
  return bytes.size() > 80 ? out + "...(" + std::to_string(bytes.size()) + " bytes)" : out;
}

// Runs one case: feeds the input, marks the targets, reads, compares, then reads once more from
// the same feed to see where the first read stopped. The feed has to stay alive until that second
// read.
void runCase(const ListCase& item) {
  SCOPED_TRACE("input: " + shown(item.input));
  ulpxtest::ConsoleFeed feed(item.input);
  float targets[3];
  // The sentinels are ordinary finite numbers, not NaNs, so their bits survive being stored and
  // copied as floats.
  for (int i = 0; i < 3; ++i) targets[i] = std::bit_cast<float>(sentinelBits[i]);
  float* const list[3] = {&targets[0], &targets[1], &targets[2]};

  const Condition c = textio::readSingles(list, 3);

  EXPECT_EQ(c.message, item.message);
  if (c.message != 0) {
    // The unit is checked only on failure, where the condition has to name the one that was read.
    EXPECT_EQ(c.unit, -4);
  }
  // Holds for the failing cases too: their errors come from the text or from its end, not from the
  // operating system.
  EXPECT_EQ(c.osError, 0);
  // Targets are compared after a failure as well, since items read before the bad one keep their
  // new values: "1 x 3" leaves 1 in the first target.
  for (int i = 0; i < 3; ++i) {
    const std::uint32_t want = item.expected[i].assigned ? item.expected[i].bits : sentinelBits[i];
    EXPECT_EQ(std::bit_cast<std::uint32_t>(targets[i]), want) << "target " << i;
  }
  // Where the input stands after a failed read is not part of the expectations, so the case ends
  // here.
  if (item.message != 0) return;
  // The statement ends with its record: the next READ gets the next line.
  char after[8];
  const Condition following = textio::readCharacter(after, sizeof after, sizeof after);
  if (item.next == nullptr) {
    // Condition 24 means end of input: the list read has used up the last record.
    EXPECT_EQ(following.message, 24);
  } else {
    // A fatal failure leaves only this function, so the remaining cases of the table still run.
    ASSERT_EQ(following.message, 0);
    std::string want(item.next);
    // A character read fills the rest of its field with blanks, so "NEXT" is expected as four
    // letters and four blanks.
    want.resize(sizeof after, ' ');
    EXPECT_EQ(std::string(after, sizeof after), want);
  }
}

constexpr std::uint32_t negativeZero = 0x80000000u;
// The two NaN patterns differ only in the sign bit: "NaN" without a sign is expected with the bit
// set, "+nan" with it clear.
constexpr std::uint32_t nanFromText = 0xFFC00000u;
constexpr std::uint32_t nanFromPlusText = 0x7FC00000u;
constexpr float inf = std::numeric_limits<float>::infinity();

TEST(ListDirectedRead, Separators) {
  // A carriage return inside a line separates values just as a blank or tab does. The comma is no
  // decimal sign: "1,5 0 1" gives 1, 5 and 0. Values left over in the last record are dropped, so
  // the next read gets "NEXT".
  const std::vector<ListCase> cases = {
      {"1 2 3\n", 0, {v(1), v(2), v(3)}, nullptr},
      {"1,2,3\n", 0, {v(1), v(2), v(3)}, nullptr},
      {"1 , 2 ,3\n", 0, {v(1), v(2), v(3)}, nullptr},
      {"1\t2\t3\n", 0, {v(1), v(2), v(3)}, nullptr},
      {"1\r2\r3\r\n", 0, {v(1), v(2), v(3)}, nullptr},
      {"1 2\r\r\n3\n", 0, {v(1), v(2), v(3)}, nullptr},
      {"1 2 3", 0, {v(1), v(2), v(3)}, nullptr},
      {"1,2,3,4,5\nNEXT\n", 0, {v(1), v(2), v(3)}, "NEXT"},
      {"1,5 0 1\nNEXT\n", 0, {v(1), v(5), v(0)}, "NEXT"},
      {"   1 2 3   \nNEXT\n", 0, {v(1), v(2), v(3)}, "NEXT"},
  };
  for (const ListCase& item : cases) runCase(item);
}

TEST(ListDirectedRead, AcrossLines) {
  // A line end counts as a blank, so a comma at the start of the next line is still the separator
  // after the previous value: "1\n,2,3" has no null value. If the input ends early the result is
  // 24, and the values already read stay in their targets.
  const std::vector<ListCase> cases = {
      {"1 2\n3\nNEXT\n", 0, {v(1), v(2), v(3)}, "NEXT"},
      {"1,\n2,3\nNEXT\n", 0, {v(1), v(2), v(3)}, "NEXT"},
      {"1\n,2,3\nNEXT\n", 0, {v(1), v(2), v(3)}, "NEXT"},
      {"\n1 2 3\nNEXT\n", 0, {v(1), v(2), v(3)}, "NEXT"},
      {" \t\n\r\n\n1\n\n  \n2\n3\nNEXT\n", 0, {v(1), v(2), v(3)}, "NEXT"},
      {" 1\n\n,2 3\n", 0, {v(1), v(2), v(3)}, nullptr},
      {"1 2\n", 24, {v(1), v(2), kept}, nullptr},
      {"1 2\n\n  \n", 24, {v(1), v(2), kept}, nullptr},
      {"", 24, {kept, kept, kept}, nullptr},
      {"\n\n", 24, {kept, kept, kept}, nullptr},
  };
  for (const ListCase& item : cases) runCase(item);
}

TEST(ListDirectedRead, NullValuesAndSlash) {
  // A null value still uses up its target. In "1,,\n,5" the first comma ends the 1, the second
  // closes one null value, and the comma on the next line closes another; the list is then full
  // and 5 is dropped. A slash leaves the remaining targets alone. The runs of 262144 separators
  // check that long input is passed over.
  const std::vector<ListCase> cases = {
      {",2,3\n", 0, {kept, v(2), v(3)}, nullptr},
      {"\n,2,3\n", 0, {kept, v(2), v(3)}, nullptr},
      {"1,,3\n", 0, {v(1), kept, v(3)}, nullptr},
      {"1,,,4\nNEXT\n", 0, {v(1), kept, kept}, "NEXT"},
      {", ,3\n", 0, {kept, kept, v(3)}, nullptr},
      {"1, ,3\n", 0, {v(1), kept, v(3)}, nullptr},
      {"1,2,\n,5\nNEXT\n", 0, {v(1), v(2), kept}, "NEXT"},
      {"1,\n,3\n", 0, {v(1), kept, v(3)}, nullptr},
      {"1,,\n,5\nNEXT\n", 0, {v(1), kept, kept}, "NEXT"},
      {"1\n,\n,5\n", 0, {v(1), kept, v(5)}, nullptr},
      {"1 2 /\nNEXT\n", 0, {v(1), v(2), kept}, "NEXT"},
      {"/\nNEXT\n", 0, {kept, kept, kept}, "NEXT"},
      {"1/2 3\nNEXT\n", 0, {v(1), kept, kept}, "NEXT"},
      {"1,/\n", 0, {v(1), kept, kept}, nullptr},
      {"1\n/\n", 0, {v(1), kept, kept}, nullptr},
      {std::string(1 << 18, ',').append("\nNEXT\n"), 0, {kept, kept, kept}, "NEXT"},
      {std::string(1 << 18, ' ').append("1 2 3\nNEXT\n"), 0, {v(1), v(2), v(3)}, "NEXT"},
  };
  for (const ListCase& item : cases) runCase(item);
}

TEST(ListDirectedRead, RepeatCounts) {
  // A count without a constant gives that many null values, so "2* 7" puts 7 in the third target.
  // Counts below 1 act as 1: "0*4 5 6" reads 4 once. A count must be an integer that fits 32 bits,
  // otherwise the result is 64, while malformed text such as "2**" gives 59. The count must touch
  // its asterisk: in "2 *5" the 2 is stored first and "*5" then fails.
  const std::vector<ListCase> cases = {
      {"3*0.5\n", 0, {v(0.5), v(0.5), v(0.5)}, nullptr},
      {"2*1 7\n", 0, {v(1), v(1), v(7)}, nullptr},
      {"2* 7\n", 0, {kept, kept, v(7)}, nullptr},
      {"2*,5\n", 0, {kept, kept, v(5)}, nullptr},
      {"2*\t5\n", 0, {kept, kept, v(5)}, nullptr},
      {"2*\n5\n", 0, {kept, kept, v(5)}, nullptr},
      {"3*\nNEXT\n", 0, {kept, kept, kept}, "NEXT"},
      {"1 2*9\n", 0, {v(1), v(9), v(9)}, nullptr},
      {"0*4 5 6\n", 0, {v(4), v(5), v(6)}, nullptr},
      {"-2147483648*4 5 6\n", 0, {v(4), v(5), v(6)}, nullptr},
      {"+2*4 5\n", 0, {v(4), v(4), v(5)}, nullptr},
      {"0002*4 5\n", 0, {v(4), v(4), v(5)}, nullptr},
      {"2147483647*1\nNEXT\n", 0, {v(1), v(1), v(1)}, "NEXT"},
      {"2*/\nNEXT\n", 0, {kept, kept, kept}, "NEXT"},
      {"1 5*/ 9\n", 0, {v(1), kept, kept}, nullptr},
      {"2*(1.5,2) 7\n", 0, {v(1.5), v(1.5), v(7)}, nullptr},
      {"2 *5\n", 59, {v(2), kept, kept}, nullptr},
      {"*5\n", 59, {kept, kept, kept}, nullptr},
      {"2**\n", 59, {kept, kept, kept}, nullptr},
      {"2*3*4\n", 59, {kept, kept, kept}, nullptr},
      {"+*4\n", 59, {kept, kept, kept}, nullptr},
      {"2147483648*1\n", 64, {kept, kept, kept}, nullptr},
      {"-2147483649*1\n", 64, {kept, kept, kept}, nullptr},
      {"99999999999*1\n", 64, {kept, kept, kept}, nullptr},
      {"1.5*2\n", 64, {kept, kept, kept}, nullptr},
      {"1e2*2\n", 64, {kept, kept, kept}, nullptr},
      {"2*T\n", 64, {kept, kept, kept}, nullptr},
      {"2*'a'\n", 64, {kept, kept, kept}, nullptr},
      {"2*1e39\n", 64, {kept, kept, kept}, nullptr},
  };
  for (const ListCase& item : cases) runCase(item);
}

TEST(ListDirectedRead, NumericTokens) {
  // An exponent may lack its letter or its digits: "1.5+3" is 1500 and "1e" is 1. A value too
  // small becomes a zero with its sign, but one too large fails with 64. The explicit length in
  // std::string("1\0", 2) keeps the zero byte in the input, where a plain literal would end before
  // it.
  const std::vector<ListCase> cases = {
      {"1 -0 1\n", 0, {v(1), bits(negativeZero), v(1)}, nullptr},
      {"1 NaN 1\n", 0, {v(1), bits(nanFromText), v(1)}, nullptr},
      {"+inf -Infinity +nan\n", 0, {v(inf), v(-inf), bits(nanFromPlusText)}, nullptr},
      {"1.5+3 1e 1d2\n", 0, {v(1500), v(1), v(100)}, nullptr},
      {".5 +.25e+1 1.E1\n", 0, {v(0.5), v(2.5), v(10)}, nullptr},
      {"1e-46 -1e-46 1q2\n", 0, {v(0), bits(negativeZero), v(100)}, nullptr},
      {"x\n", 59, {kept, kept, kept}, nullptr},
      {"1 x 3\n", 59, {v(1), kept, kept}, nullptr},
      {"1e+\n", 59, {kept, kept, kept}, nullptr},
      {"1.2.3\n", 59, {kept, kept, kept}, nullptr},
      {"+-1\n", 59, {kept, kept, kept}, nullptr},
      {"1e+-2\n", 59, {kept, kept, kept}, nullptr},
      {"e5\n", 59, {kept, kept, kept}, nullptr},
      {".e5\n", 59, {kept, kept, kept}, nullptr},
      {"1+e5\n", 59, {kept, kept, kept}, nullptr},
      {"1ee5\n", 59, {kept, kept, kept}, nullptr},
      {"+\n", 59, {kept, kept, kept}, nullptr},
      {".\n", 59, {kept, kept, kept}, nullptr},
      {"+.\n", 59, {kept, kept, kept}, nullptr},
      {"1i\n", 59, {kept, kept, kept}, nullptr},
      {"1:2\n", 59, {kept, kept, kept}, nullptr},
      {"1;2\n", 59, {kept, kept, kept}, nullptr},
      {"1_2\n", 59, {kept, kept, kept}, nullptr},
      {"1\v2\n", 59, {kept, kept, kept}, nullptr},
      {"\x1a\n", 59, {kept, kept, kept}, nullptr},
      {"1\xe9\n", 59, {kept, kept, kept}, nullptr},
      {std::string("1\0", 2) + "\n", 59, {kept, kept, kept}, nullptr},
      {"1e5-3\n", 64, {kept, kept, kept}, nullptr},
      {"infx\n", 64, {kept, kept, kept}, nullptr},
      {"infinit\n", 64, {kept, kept, kept}, nullptr},
      {"nan(1)\n", 64, {kept, kept, kept}, nullptr},
      {"inf*2\n", 64, {kept, kept, kept}, nullptr},
      {"1e39 0 1\n", 64, {kept, kept, kept}, nullptr},
      {"1 3.4028236e38\n", 64, {v(1), kept, kept}, nullptr},
  };
  for (const ListCase& item : cases) runCase(item);
}

TEST(ListDirectedRead, OtherConstants) {
  // From a complex constant only the real part is stored: "(1.5, 2) 3 4" gives 1.5, 3 and 4. The
  // imaginary part is still checked, by narrower rules: "2." and "4d5" pass, ".5" and "2e-3" give
  // 59. Line ends may stand around the real part and the comma, but not before the closing
  // parenthesis. A quoted text is read to its closing quote, across lines if needed, before it
  // fails with 64; without that quote the result is 59.
  const std::vector<ListCase> cases = {
      {"T\n", 64, {kept, kept, kept}, nullptr},
      {"f\n", 64, {kept, kept, kept}, nullptr},
      {".true.\n", 64, {kept, kept, kept}, nullptr},
      {"1 .F.\n", 64, {v(1), kept, kept}, nullptr},
      {"'1'\n", 64, {kept, kept, kept}, nullptr},
      {"\"1\" 2 3\n", 64, {kept, kept, kept}, nullptr},
      {"'it''s' 2 3\n", 64, {kept, kept, kept}, nullptr},
      {"'abc\ndef' 2 3\n", 64, {kept, kept, kept}, nullptr},
      {"'abc\n", 59, {kept, kept, kept}, nullptr},
      {"1 'abc''\n", 59, {v(1), kept, kept}, nullptr},
      {"(1.5, 2) 3 4\n", 0, {v(1.5), v(3), v(4)}, nullptr},
      {"( 1.5 , -2.5e3 ) 3,4\n", 0, {v(1.5), v(3), v(4)}, nullptr},
      {"(1.5,\n2) 3 4\n", 0, {v(1.5), v(3), v(4)}, nullptr},
      {"(\n1.5\n,\n2)\n3 4\n", 0, {v(1.5), v(3), v(4)}, nullptr},
      {"(1,2\n) 3 4\n", 59, {kept, kept, kept}, nullptr},
      {"(-1,2.) (2,+3) (3,4d5)\n", 0, {v(-1), v(2), v(3)}, nullptr},
      {"(1,inf) (2,-Nan) (3,i)\n", 0, {v(1), v(2), v(3)}, nullptr},
      {"(1.5) 2 3\n", 59, {kept, kept, kept}, nullptr},
      {"(1.5 2) 3\n", 59, {kept, kept, kept}, nullptr},
      {"(1.5,) 3\n", 59, {kept, kept, kept}, nullptr},
      {"(1,2e-3) 3\n", 59, {kept, kept, kept}, nullptr},
      {"(1,2e) 3\n", 59, {kept, kept, kept}, nullptr},
      {"(1,.5) 3\n", 59, {kept, kept, kept}, nullptr},
      {"(1,infx) 3\n", 59, {kept, kept, kept}, nullptr},
      {"(1,2x) 3\n", 59, {kept, kept, kept}, nullptr},
      {"(,2) 3\n", 59, {kept, kept, kept}, nullptr},
      {"((1,2),3)\n", 59, {kept, kept, kept}, nullptr},
      {"(2*1,2)\n", 59, {kept, kept, kept}, nullptr},
      {")\n", 59, {kept, kept, kept}, nullptr},
      {"1 2)\n", 59, {v(1), v(2), kept}, nullptr},
      {"(1e39,2) 3\n", 64, {kept, kept, kept}, nullptr},
      {"(1,\n", 24, {kept, kept, kept}, nullptr},
      // After the parenthesis the first character is looked at as for any
      // item: a slash ends the list, quotes and logical constants cannot
      // be taken; a comma (no null real part) and a repeat count cannot
      // stand there.
      {"(/ 3\nNEXT\n", 0, {kept, kept, kept}, "NEXT"},
      {"1 (/ 5 6\nNEXT\n", 0, {v(1), kept, kept}, "NEXT"},
      {"1 (\n  /\nNEXT\n", 0, {v(1), kept, kept}, "NEXT"},
      {"1 2*(/ 9\nNEXT\n", 0, {v(1), kept, kept}, "NEXT"},
      {"('a',2) 3 4\n", 64, {kept, kept, kept}, nullptr},
      {"1 (\"1\",2) 3\n", 64, {v(1), kept, kept}, nullptr},
      {"( 'ab\ncd',2) 3 4\n", 64, {kept, kept, kept}, nullptr},
      {"('ab\n", 59, {kept, kept, kept}, nullptr},
      {"1 (T,2) 3\n", 64, {v(1), kept, kept}, nullptr},
      {"(.f.,2) 3 4\n", 64, {kept, kept, kept}, nullptr},
      {"(\nfalse,2) 3 4\n", 64, {kept, kept, kept}, nullptr},
      {"( ,2) 3\n", 59, {kept, kept, kept}, nullptr},
      {"(\n,2) 3\n", 59, {kept, kept, kept}, nullptr},
      {"(2*,2) 3\n", 59, {kept, kept, kept}, nullptr},
      {"(*1,2) 3\n", 59, {kept, kept, kept}, nullptr},
      {"() 2 3\n", 59, {kept, kept, kept}, nullptr},
      {"(\n", 24, {kept, kept, kept}, nullptr},
  };
  for (const ListCase& item : cases) runCase(item);
}

}  // namespace
