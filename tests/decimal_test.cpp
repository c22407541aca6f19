// Decimal text to single: grammar, special words, limits and exact rounding.
//
// Expected results come from bit patterns worked out by hand, from glibc's
// exact printf digits and from glibc's correctly rounded strtof, never from a
// float operation of this process.

// GCC 12 warns about std::function inside libstdc++'s regex when building
// with the sanitizers; the warning is about library code, not this test.
// Clang has no such warning and would reject its name.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif

#include "textio/decimal.h"

#include <gtest/gtest.h>

#include <bit>
#include <cctype>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <optional>
#include <ostream>
#include <random>
#include <regex>
#include <sstream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "tests/support/flush_mode.h"

namespace {

using textio::decimalToSingle;

// The conversion's outcome as something gtest can compare and print:
// the result's bit pattern, or nothing for a failure.
std::optional<std::uint32_t> bitsOf(std::string_view token) {
  const std::optional<float> value = decimalToSingle(token);
  if (!value) return std::nullopt;
  return std::bit_cast<std::uint32_t>(*value);
}

constexpr std::optional<std::uint32_t> failure = std::nullopt;

// glibc's strtof is correctly rounded (it works on exact integers); an
// infinite result is an overflow, which is a failure here.
std::optional<std::uint32_t> strtofBits(const std::string& text) {
  const float value = std::strtof(text.c_str(), nullptr);
  if (std::isinf(value)) return std::nullopt;
  return std::bit_cast<std::uint32_t>(value);
}

// An independent statement of the grammar, as one regular expression, and
// the expected outcome of any token: special words, zero, out-of-range
// exponents by their rule, everything else by strtof on the same number
// written in strtof's own syntax.
class ReferenceConversion {
 public:
  explicit ReferenceConversion(std::string token)
      : token_(std::move(token)), accepted_(std::regex_match(token_, match_, grammar())) {}

  bool accepted() const { return accepted_; }

  // More than six exponent digits after the leading zeros.
  bool exponentOutOfRange() const {
    const std::string digits = exponentDigits();
    const std::size_t firstNonZero = digits.find_first_not_of('0');
    return firstNonZero != std::string::npos && digits.size() - firstNonZero > 6;
  }

  std::optional<std::uint32_t> expected() const {
    if (!accepted_) return failure;
    const std::uint32_t sign = match_[1] == "-" ? 0x80000000u : 0;
    if (match_[2].matched) {
      if (std::toupper(static_cast<unsigned char>(match_[2].str()[1])) == 'A')
        return match_[1] == "+" ? 0x7FC00000u : 0xFFC00000u;
      return 0x7F800000u | sign;
    }
    const std::string significand = match_[3];
    if (significand.find_first_of("123456789") == std::string::npos) return sign;
    if (exponentOutOfRange()) return exponentSign() == "-" ? std::optional(sign) : failure;
    const std::string digits = exponentDigits();
    return strtofBits(match_[1].str() + significand + "e" + exponentSign() +
                      (digits.empty() ? "0" : digits));
  }

 private:
  // Groups: 1 sign, 2 special word, 3 significand, 4 exponent letter, 5 its
  // sign, 6 its digits, 7 sign of a letterless exponent, 8 its digits.
  static const std::regex& grammar() {
    static const std::regex re(
        "([+-]?)(?:(inf|infinity|nan)|([0-9]+[.]?[0-9]*|[.][0-9]+)"
        "(?:([deq])(?:([+-]?)([0-9]+))?|([+-])([0-9]+))?)",
        std::regex::icase);
    return re;
  }
  std::string exponentSign() const { return match_[4].matched ? match_[5] : match_[7]; }
  std::string exponentDigits() const { return match_[4].matched ? match_[6] : match_[8]; }

  std::string token_;  // match_ points into it
  std::smatch match_;
  bool accepted_;
};

struct TokenCase {
  const char* token;
  std::optional<std::uint32_t> bits;
};

void PrintTo(const TokenCase& c, std::ostream* os) { *os << '"' << c.token << '"'; }

class TokenTable : public testing::TestWithParam<TokenCase> {};

TEST_P(TokenTable, GivesTheExpectedBitsOrFails) {
  const TokenCase& c = GetParam();
  EXPECT_EQ(bitsOf(c.token), c.bits) << "token \"" << c.token << '"';
}

// The edge cases of the conversion: ties, the largest and least singles,
// overflow and underflow, the special words and the exponent letters.
INSTANTIATE_TEST_SUITE_P(EdgeCases, TokenTable, testing::Values(
    TokenCase{"0.1", 0x3DCCCCCD},
    TokenCase{"16777217", 0x4B800000},       // tie, to even: 16777216
    TokenCase{"3.4028235e38", 0x7F7FFFFF},   // largest finite single
    TokenCase{"3.4028236e38", failure},
    TokenCase{"1e39", failure},
    TokenCase{"1e-46", 0x00000000},
    TokenCase{"-1e-46", 0x80000000},
    TokenCase{"1.4e-45", 0x00000001},
    TokenCase{"1e-38", 0x006CE3EE},          // subnormal
    TokenCase{"-0", 0x80000000},
    TokenCase{"inf", 0x7F800000},
    TokenCase{"-Infinity", 0xFF800000},
    TokenCase{"NaN", 0xFFC00000},
    TokenCase{"+nan", 0x7FC00000},
    TokenCase{"infinit", failure},
    TokenCase{"1d2", 0x42C80000},
    TokenCase{"1Q2", 0x42C80000},
    TokenCase{"1.e2", 0x42C80000},
    TokenCase{"+.5e+1", 0x40A00000},
    TokenCase{"1e", 0x3F800000},
    TokenCase{"1.5e", 0x3FC00000},
    TokenCase{"1.5+3", 0x44BB8000},
    TokenCase{"1e5-3", failure}));

}  // namespace

namespace {

// Grammar corners: words, signs, exponent forms, leftovers, limits by rule.
INSTANTIATE_TEST_SUITE_P(GrammarCases, TokenTable, testing::Values(
    // special words: exactly INF, INFINITY and NAN, any case, optional sign
    TokenCase{"+INF", 0x7F800000}, TokenCase{"-inf", 0xFF800000},
    TokenCase{"iNfInItY", 0x7F800000}, TokenCase{"+Infinity", 0x7F800000},
    TokenCase{"nan", 0xFFC00000}, TokenCase{"-NAN", 0xFFC00000},
    TokenCase{"+NaN", 0x7FC00000}, TokenCase{"INFI", failure},
    TokenCase{"INFX", failure}, TokenCase{"INFINITYY", failure},
    TokenCase{"NANA", failure}, TokenCase{"NAN(1)", failure},
    TokenCase{"nan()", failure}, TokenCase{"NA", failure},
    TokenCase{"IN", failure}, TokenCase{"+-inf", failure},
    // no number at all
    TokenCase{"", failure}, TokenCase{"+", failure}, TokenCase{"-", failure},
    TokenCase{".", failure}, TokenCase{"+.", failure}, TokenCase{"e5", failure},
    TokenCase{".e5", failure}, TokenCase{"+e5", failure},
    // leftovers
    TokenCase{"1..5", failure}, TokenCase{"1.5.", failure}, TokenCase{"1e5e", failure},
    TokenCase{"1e5.", failure}, TokenCase{"1+3e2", failure}, TokenCase{"1e+", failure},
    TokenCase{"1e-", failure}, TokenCase{"1.5+", failure}, TokenCase{"1d+-2", failure},
    TokenCase{"1ee2", failure}, TokenCase{" 1", failure}, TokenCase{"1 ", failure},
    TokenCase{"1,5", failure}, TokenCase{"0x10", failure}, TokenCase{"1f", failure},
    TokenCase{"1*2", failure}, TokenCase{"++1", failure},
    // zero significands keep the text's sign, whatever the exponent
    TokenCase{"0", 0x00000000}, TokenCase{"+0.0", 0x00000000},
    TokenCase{"-0.0", 0x80000000}, TokenCase{"-.0e5", 0x80000000},
    TokenCase{"0e9999999", 0x00000000}, TokenCase{"-0e-99999999", 0x80000000},
    TokenCase{"000.000d+1000000000", 0x00000000},
    // exponents of more than six digits after leading zeros are out of range
    TokenCase{"1e-1000000", 0x00000000}, TokenCase{"-1e-1000000", 0x80000000},
    TokenCase{"1e1000000", failure}, TokenCase{"-1q+1234567", failure},
    TokenCase{"1e0000000000038", 0x7E967699}, TokenCase{"1e-0000045", 0x00000001},
    TokenCase{"1-0000000000001", 0x3DCCCCCD},
    // beyond the decimal exponent limits
    TokenCase{"1e999999", failure}, TokenCase{"-1e999999", failure},
    TokenCase{"1e-999999", 0x00000000}, TokenCase{"-1e-999999", 0x80000000},
    TokenCase{"9.99e-47", 0x00000000}, TokenCase{"1e38", 0x7E967699},
    TokenCase{"-3.4028235e38", 0xFF7FFFFF}, TokenCase{"-3.4028236e38", failure}));

// Exponent letters D and Q, either case, and the letterless signed exponent
// mean the same as E; leading zeros and point position change nothing.
struct EquivalentCase {
  const char* token;
  const char* eForm;
};

void PrintTo(const EquivalentCase& c, std::ostream* os) { *os << '"' << c.token << '"'; }

class ExponentForms : public testing::TestWithParam<EquivalentCase> {};

TEST_P(ExponentForms, EqualTheirEForm) {
  const EquivalentCase& c = GetParam();
  const std::optional<std::uint32_t> expected = strtofBits(c.eForm);
  ASSERT_TRUE(expected.has_value()) << c.eForm;
  EXPECT_EQ(bitsOf(c.token), expected) << "token \"" << c.token << '"';
}

INSTANTIATE_TEST_SUITE_P(Forms, ExponentForms, testing::Values(
    EquivalentCase{"1.5-3", "1.5e-3"}, EquivalentCase{"1.5+3", "1.5e3"},
    EquivalentCase{"-2.5-40", "-2.5e-40"}, EquivalentCase{"7+0", "7e0"},
    EquivalentCase{"1d-1", "0.1"}, EquivalentCase{"1D+2", "100"},
    EquivalentCase{"3q-5", "3e-5"}, EquivalentCase{"3Q5", "3e5"},
    EquivalentCase{"2E-0001", "0.2"}, EquivalentCase{"1d", "1"},
    EquivalentCase{"-1q", "-1"}, EquivalentCase{"12345678901234567890e-30", "1.234567890123456789e-11"},
    EquivalentCase{"0000123.4500000", "123.45"}, EquivalentCase{".000001234e+6", "1.234"},
    EquivalentCase{"0.000000000000000000000000000000000000000000001401298464324817", "1.401298464324817e-45"}));

}  // namespace

namespace {

// A single's bit pattern as significand * 2^exponent.
struct BinaryValue {
  std::uint32_t significand;
  int exponent;
};

BinaryValue decodePositive(std::uint32_t bits) {
  const std::uint32_t field = bits >> 23;
  const std::uint32_t fraction = bits & 0x7FFFFF;
  if (field == 0) return {fraction, -149};
  return {fraction | 0x800000, static_cast<int>(field) - 150};
}

// The exact midpoint between the positive single `bits` and the next one up
// (for the largest single, the midpoint towards 2^128).  It is an odd
// integer below 2^26 times a power of two, so a double holds it exactly.
double midpointAbove(std::uint32_t bits) {
  const BinaryValue v = decodePositive(bits);
  return std::ldexp(static_cast<double>(2 * std::uint64_t{v.significand} + 1), v.exponent - 1);
}

// The exact decimal expansion of a double, as glibc's printf gives it:
// d.ddd x 10^exponent with the digits stripped of trailing zeros.
struct ExactDecimal {
  std::string digits;
  int exponent = 0;

  std::string text(std::string_view sign, std::string_view tail = {}) const {
    std::string s(sign);
    s += digits[0];
    s += '.';
    s.append(digits, 1);
    s += tail;
    s += 'e';
    s += std::to_string(exponent);
    return s;
  }

  // The same value with at least `count` digits, so that a change of the
  // last digit is far below a single's rounding step.
  ExactDecimal padded(std::size_t count) const {
    ExactDecimal d = *this;
    if (d.digits.size() < count) d.digits.resize(count, '0');
    return d;
  }

  // One unit of the last digit less (the value is not zero).
  ExactDecimal decremented() const {
    ExactDecimal d = *this;
    std::size_t i = d.digits.size();
    while (d.digits[--i] == '0') d.digits[i] = '9';
    --d.digits[i];
    return d;
  }
};

ExactDecimal exactDecimal(double value) {
  // Every midpoint has at most 113 significant digits; 140 leave room.
  char buffer[200];
  std::snprintf(buffer, sizeof buffer, "%.140e", value);
  const std::string_view text(buffer);
  const std::size_t e = text.find('e');
  ExactDecimal d;
  d.digits = std::string(text.substr(0, 1)) + std::string(text.substr(2, e - 2));
  d.digits.erase(d.digits.find_last_not_of('0') + 1);
  d.exponent = std::atoi(buffer + e + 1);
  return d;
}

std::optional<std::uint32_t> signed_(std::optional<std::uint32_t> magnitude, bool negative) {
  if (!magnitude || *magnitude >= 0x7F800000u) return failure;
  return *magnitude | (negative ? 0x80000000u : 0);
}

// Bit patterns whose upper midpoint is a boundary of the conversion: half the
// smallest subnormal, the subnormal steps, the step into the normals, the
// step between the two binades around 1, and the overflow midpoint.
constexpr std::uint32_t edgeBits[] = {
    0x00000000, 0x00000001, 0x00000002, 0x00000003, 0x007FFFFE, 0x007FFFFF,
    0x00800000, 0x00800001, 0x3F7FFFFF, 0x3F800000, 0x4B7FFFFF, 0x4B800000,
    0x7F7FFFFD, 0x7F7FFFFE, 0x7F7FFFFF};

// A value exactly at a midpoint rounds to the even neighbour; anything above
// it, however far down the digits, rounds up, and anything below rounds down.
void checkAroundMidpoint(std::uint32_t bits, bool negative) {
  // 45 digits: the last one weighs less than 10^-44 of the value, far
  // below the 2^-25 of a rounding step.
  const ExactDecimal m = exactDecimal(midpointAbove(bits)).padded(45);
  const ExactDecimal below = m.decremented();
  const std::string sign = negative ? "-" : "";
  const std::uint32_t even = (bits & 1) == 0 ? bits : bits + 1;
  const std::string farZeros(200, '0');
  const std::string farNines(200, '9');
  const struct {
    std::string token;
    std::optional<std::uint32_t> bits;
  } cases[] = {
      {m.text(sign), even},
      {m.text(sign, "1"), bits + 1},
      {m.text(sign, farZeros + "1"), bits + 1},
      {m.text(sign, farZeros), even},
      {below.text(sign, "9"), bits},
      {below.text(sign, farNines), bits},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(bitsOf(c.token), signed_(c.bits, negative))
        << "token " << c.token << " around the midpoint above 0x" << std::hex << bits;
  }
}

TEST(Midpoints, EdgesRoundToNearestEven) {
  for (const std::uint32_t bits : edgeBits) {
    checkAroundMidpoint(bits, false);
    checkAroundMidpoint(bits, true);
  }
}

TEST(Midpoints, SampledAcrossTheRangeRoundToNearestEven) {
  std::mt19937 random(20261220);
  std::uniform_int_distribution<std::uint32_t> anyFinite(0, 0x7F7FFFFF);
  for (int i = 0; i < 3000; ++i) checkAroundMidpoint(anyFinite(random), (i & 1) != 0);
}

// Every single written with its exact decimal expansion converts to itself.
TEST(ExactValues, SampledSinglesConvertToThemselves) {
  std::mt19937 random(4242);
  std::uniform_int_distribution<std::uint32_t> anyFinite(1, 0x7F7FFFFF);
  for (int i = 0; i < 3000; ++i) {
    const std::uint32_t bits = i < 16 ? static_cast<std::uint32_t>(i) : anyFinite(random);
    const BinaryValue v = decodePositive(bits);
    const ExactDecimal d = exactDecimal(std::ldexp(static_cast<double>(v.significand), v.exponent));
    if (bits == 0) continue;
    EXPECT_EQ(bitsOf(d.text("")), bits) << d.text("");
    EXPECT_EQ(bitsOf(d.text("-")), bits | 0x80000000u) << d.text("-");
  }
}

// Tokens of a million characters and more: dropped digits still decide a
// tie, and positions and exponents are counted without overflow.
struct LongCase {
  const char* head;
  char fill;
  std::size_t count;
  const char* tail;
  std::optional<std::uint32_t> bits;
};

void PrintTo(const LongCase& c, std::ostream* os) {
  *os << '"' << c.head << "\" + " << c.count << " x '" << c.fill << "' + \"" << c.tail << '"';
}

class LongTokens : public testing::TestWithParam<LongCase> {};

TEST_P(LongTokens, ConvertExactly) {
  const LongCase& c = GetParam();
  const std::string token = std::string(c.head) + std::string(c.count, c.fill) + c.tail;
  EXPECT_EQ(bitsOf(token), c.bits) << c.head << " [" << c.count << " x " << c.fill << "] " << c.tail;
}

constexpr std::size_t mebi = std::size_t{1} << 20;

INSTANTIATE_TEST_SUITE_P(MebibyteTokens, LongTokens, testing::Values(
    // 1 + 2^-24, the midpoint above 1: a tie to even, unless a far digit is non-zero
    LongCase{"1.000000059604644775390625", '0', mebi, "", 0x3F800000},
    LongCase{"1.000000059604644775390625", '0', mebi, "1", 0x3F800001},
    // 1 + 3 * 2^-24: the tie goes up to the even neighbour
    LongCase{"1.000000178813934326171875", '0', mebi, "", 0x3F800002},
    LongCase{"1.000000178813934326171874", '9', mebi, "", 0x3F800001},
    LongCase{"", '0', mebi, "1.5", 0x3FC00000},
    LongCase{"0.", '0', mebi, "15e999999", 0x00000000},
    LongCase{"0.", '0', 999990, "1e999999", 0x4CBEBC20},   // 10^8
    LongCase{"1", '0', 1000000, "e-999999", 0x41200000},   // 10
    LongCase{"1", '0', 1000000, "e-1000000", 0x00000000},  // exponent out of range
    LongCase{"-", '9', mebi, "e-1048570", 0x80000000},     // the same rule, with a sign
    LongCase{"", '9', mebi, "", failure},
    LongCase{"1e", '0', mebi, "5", 0x47C35000}));           // 1e000...05

}  // namespace

namespace {

// The public parse-number-fxx lines: "binary16 binary32 binary64 text".
// Every line is compared with its binary32 column (7F800000 or FF800000
// meaning overflow, a failure here), except the lines where a rule of this
// grammar knowingly departs from the exact value: tokens the grammar does not
// accept at all, and exponents of more than six digits, which are out of
// range whatever the significand.  Those are counted and checked against the
// rule instead.
struct DataSetTally {
  long compared = 0;
  long notInGrammar = 0;
  long outOfRangeExponent = 0;
  long ruleDepartsFromExact = 0;  // of the out-of-range lines
};

std::optional<std::uint32_t> dataSetExpectation(const std::string& binary32) {
  const std::uint32_t bits = static_cast<std::uint32_t>(std::stoul(binary32, nullptr, 16));
  if ((bits & 0x7FFFFFFFu) == 0x7F800000u) return failure;
  return bits;
}

void checkDataSetLine(const std::string& line, const std::string& where, DataSetTally& tally) {
  std::istringstream fields(line);
  std::string binary16, binary32, binary64, text;
  if (!(fields >> binary16 >> binary32 >> binary64 >> text)) {
    ADD_FAILURE() << where << ": not a data line: " << line;
    return;
  }
  const ReferenceConversion rule(text);
  if (!rule.accepted()) {
    ++tally.notInGrammar;
    EXPECT_EQ(bitsOf(text), failure) << where << ": " << text;
  } else if (rule.exponentOutOfRange()) {
    ++tally.outOfRangeExponent;
    if (rule.expected() != dataSetExpectation(binary32)) ++tally.ruleDepartsFromExact;
    EXPECT_EQ(bitsOf(text), rule.expected()) << where << ": " << text;
  } else {
    ++tally.compared;
    EXPECT_EQ(bitsOf(text), dataSetExpectation(binary32)) << where << ": " << text;
  }
}

TEST(PublicDataSet, EveryLineRoundsLikeTheBinary32Column) {
  const std::filesystem::path folder = ULPX_PARSE_NUMBER_FXX_DIR;
  if (!std::filesystem::is_directory(folder))
    GTEST_SKIP() << "no folder " << folder << " (the CMake cache variable ULPX_PARSE_NUMBER_FXX_DIR names it)";
  DataSetTally tally;
  int files = 0;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    if (entry.path().extension() != ".txt") continue;
    ++files;
    std::ifstream in(entry.path());
    std::string line;
    for (long number = 1; std::getline(in, line); ++number) {
      if (!line.empty()) checkDataSetLine(line, entry.path().filename().string() + ":" + std::to_string(number), tally);
    }
  }
  std::cout << "data set: " << files << " files, " << tally.compared << " lines compared, "
            << tally.outOfRangeExponent << " with an out-of-range exponent (" << tally.ruleDepartsFromExact
            << " of them not the exact value's rounding), " << tally.notInGrammar
            << " outside the grammar\n";
  EXPECT_GE(tally.compared, 40000);
}

}  // namespace

namespace {

// Randomized comparison with the reference (glibc strtof for the values).
// The default run is sampled; ULPX_DECIMAL_SAMPLES=<n> sets the number of
// tokens per generator and ULPX_DECIMAL_SEED=<n> the seed, for long runs.
std::uint64_t environmentNumber(const char* name, std::uint64_t fallback) {
  const char* text = std::getenv(name);
  return text != nullptr && *text != '\0' ? std::strtoull(text, nullptr, 10) : fallback;
}

class RandomTokens : public testing::Test {
 protected:
  std::uint64_t samples = environmentNumber("ULPX_DECIMAL_SAMPLES", 60000);
  std::uint64_t seed = environmentNumber("ULPX_DECIMAL_SEED", 1);
  std::mt19937_64 random{seed};

  int uniform(int low, int high) { return std::uniform_int_distribution<int>(low, high)(random); }
  bool chance(int percent) { return uniform(1, 100) <= percent; }
  char anyDigit() { return static_cast<char>('0' + uniform(0, 9)); }
  std::string digitString(int count) {
    std::string s;
    for (int i = 0; i < count; ++i) s += anyDigit();
    return s;
  }
  std::string anySign() { return std::string(uniform(0, 2) == 0 ? "" : uniform(0, 1) == 0 ? "+" : "-"); }

  // An exponent in one of the accepted spellings.
  std::string exponentText(long value) {
    const std::string digits = std::string(static_cast<std::size_t>(uniform(0, 3) == 0 ? uniform(1, 4) : 0), '0') +
                               std::to_string(value < 0 ? -value : value);
    const std::string sign = value < 0 ? "-" : chance(50) ? "+" : "";
    const int style = uniform(0, 6);
    if (style == 6) return (value < 0 ? "-" : "+") + digits;  // letterless
    return std::string(1, "eEdDqQ"[style]) + sign + digits;
  }

  // Digits in [1, 48] (sometimes up to 130, past the kept digits), a point
  // anywhere or none, leading zeros, and an exponent that puts the value's
  // decade anywhere from 10^-50 to 10^42.
  std::string spreadDecimal() {
    const int count = chance(10) ? uniform(49, 130) : uniform(1, 48);
    std::string digits = std::string(1, static_cast<char>('1' + uniform(0, 8))) + digitString(count - 1);
    const int point = uniform(0, count);
    const int decade = uniform(-50, 42);
    const long exponent = decade - point;  // value ~ 10^(exponent + point)
    std::string token = anySign() + (chance(15) ? std::string(static_cast<std::size_t>(uniform(1, 5)), '0') : "");
    token += digits.substr(0, static_cast<std::size_t>(point));
    if (point < count || chance(50)) token += '.' + digits.substr(static_cast<std::size_t>(point));
    return token + (exponent != 0 || chance(50) ? exponentText(exponent) : "");
  }

  // A random single's upper midpoint cut to some digits, then perhaps moved
  // by a digit or extended: values right at and beside rounding boundaries.
  std::string nearMidpoint() {
    const std::uint32_t bits = chance(20) ? edgeBits[uniform(0, std::size(edgeBits) - 1)]
                                          : static_cast<std::uint32_t>(random() % 0x7F800000u);
    ExactDecimal d = exactDecimal(midpointAbove(bits));
    d.digits.resize(static_cast<std::size_t>(uniform(1, static_cast<int>(d.digits.size()))));
    std::string tail;
    switch (uniform(0, 3)) {
      case 0: break;
      case 1: tail = digitString(uniform(1, 30)); break;
      case 2: if (d.digits.back() != '9') ++d.digits.back(); break;
      case 3: if (d.digits.size() > 1 || d.digits[0] != '1') d = d.decremented(); break;
    }
    return d.text(chance(50) ? "-" : "", tail);
  }

  // Values next to the overflow limit 3.4028235677973366e38.
  std::string overflowEdge() {
    return anySign() + "3.40282" + std::to_string(uniform(30, 39)) + digitString(uniform(0, 30)) + "e38";
  }

  template <typename Generator>
  void compareWithReference(Generator generate) {
    std::uint64_t differences = 0, unchecked = 0;
    const bool tinyTrusted = libraryRoundsTinyValuesRight();
    for (std::uint64_t i = 0; i < samples; ++i) {
      const std::string token = generate();
      const std::optional<std::uint32_t> expected = ReferenceConversion(token).expected();
      if (!tinyTrusted && expected && (*expected & 0x7fffffffu) <= 0x00800000u) {
        ++unchecked;
        continue;
      }
      if (bitsOf(token) != expected && ++differences <= 10) {
        ADD_FAILURE() << "token " << token << " (seed " << seed << ")";
      }
    }
    EXPECT_EQ(differences, 0u) << "of " << samples - unchecked << " tokens";
    if (unchecked > 0)
      RecordProperty("tokens_at_or_below_the_least_normal_unchecked", std::to_string(unchecked));
  }

  // The C library's strtof is the reference here.  MinGW-w64's gives the
  // least normal single, 2^-126, for a long exact midpoint between two
  // subnormals (1.5 * 2^-149 written out in full); with such a library the
  // tokens whose reference result lies at or below 2^-126 are not compared
  // (the exact-value tests cover that range without it).
  static bool libraryRoundsTinyValuesRight() {
    static const bool right =
        strtofBits("2.101947696487225606385594374934874196920392912814773657635602425834686624028790902229957"
                   "282543182373046875e-45") == std::optional<std::uint32_t>(2u);
    return right;
  }
};

TEST_F(RandomTokens, SpreadOverTheWholeRange) {
  compareWithReference([this] { return spreadDecimal(); });
}

TEST_F(RandomTokens, AtAndBesideMidpoints) {
  compareWithReference([this] { return nearMidpoint(); });
}

TEST_F(RandomTokens, NextToTheOverflowLimit) {
  compareWithReference([this] { return overflowEdge(); });
}

TEST_F(RandomTokens, SubnormalRange) {
  compareWithReference([this] {
    return anySign() + std::to_string(uniform(1, 9)) + "." + digitString(uniform(0, 40)) +
           exponentText(uniform(-47, -38));
  });
}

// Arbitrary bytes, and valid tokens with one character changed, inserted or
// removed: the grammar must agree with its regular-expression statement.
TEST_F(RandomTokens, ArbitraryBytesFollowTheGrammar) {
  using namespace std::string_view_literals;
  static constexpr std::string_view alphabet = "0123456789.+-eEdDqQiInNaAfFtTyY x(\xff\x80\t\0"sv;
  const auto anyCharacter = [&] { return alphabet[static_cast<std::size_t>(uniform(0, static_cast<int>(alphabet.size()) - 1))]; };
  compareWithReference([&] {
    std::string token;
    if (chance(30)) {
      const int length = uniform(0, 10);
      for (int i = 0; i < length; ++i) token += anyCharacter();
      return token;
    }
    token = chance(10) ? std::string(chance(50) ? "nan" : "Infinity") : spreadDecimal();
    const std::size_t at = static_cast<std::size_t>(uniform(0, static_cast<int>(token.size())));
    switch (uniform(0, 2)) {
      case 0: token.insert(at, 1, anyCharacter()); break;
      case 1: if (at < token.size()) token.erase(at, 1); break;
      case 2: if (at < token.size()) token[at] = anyCharacter(); break;
    }
    return token;
  });
}

}  // namespace

namespace {

// The program runs with subnormal results flushed to zero; a converted
// subnormal must keep its value all the same.
TEST(ProcessorModes, SubnormalResultsSurviveFlushToZero) {
#if defined(ULPX_TEST_HAS_FLUSH_MODE)
  const char* const tokens[] = {"1.4e-45", "-1e-40", "1.1754942e-38", "1e-38", "7.006492321624086e-46",
                                "3e-45", "-1.17549435e-38"};
  std::vector<std::optional<std::uint32_t>> expected;
  for (const char* token : tokens) expected.push_back(strtofBits(token));
  std::vector<std::optional<std::uint32_t>> actual;
  {
    const flushmode::FlushToZeroMode mode;
    ASSERT_TRUE(flushmode::FlushToZeroMode::active());
    for (const char* token : tokens) actual.push_back(bitsOf(token));
  }
  for (std::size_t i = 0; i < std::size(tokens); ++i) EXPECT_EQ(actual[i], expected[i]) << tokens[i];
#else
  GTEST_SKIP() << "no flush mode of this processor is known to the test";
#endif
}

}  // namespace
