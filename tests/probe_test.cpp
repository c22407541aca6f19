// Single arithmetic against an exact integer model, and the numbers shown
// for a value: exponent, fraction, ULP, probes, digit count, range count.
#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <random>

#include "explore/arith.h"
#include "explore/probe.h"
#include "tests/support/exact_single.h"
#include "tests/support/flush_mode.h"

namespace {

using explore::addSingle;
using explore::divideSingle;
using explore::multiplySingle;
using explore::subtractSingle;

// Operands reach the operations through volatile storage so that no call is
// evaluated while compiling.
float single(std::uint32_t bits) {
  // The write and the read both go through the volatile object, so the compiler must treat the
  // operand as unknown. With a plain variable it could fold the operation in its own arithmetic,
  // and the test would no longer measure what the processor does at run time.
  volatile std::uint32_t stored = bits;
  return std::bit_cast<float>(static_cast<std::uint32_t>(stored));
}
std::uint32_t bitsOf(float x) { return std::bit_cast<std::uint32_t>(x); }

::testing::AssertionResult sameSingle(std::uint32_t expected, float got) {
  const std::uint32_t bits = bitsOf(got);
  // A NaN matches any other NaN, whatever its sign and payload. Everything else must agree bit for
  // bit, so +0 and -0 count as different, which a comparison with == on floats would miss.
  if (exact::isNaN(expected) ? exact::isNaN(bits) : bits == expected) {
    return ::testing::AssertionSuccess();
  }
  return ::testing::AssertionFailure() << std::hex << "expected " << expected << " got " << bits;
}

// GoogleTest runs SetUp once before the first test, so every test here starts with the program's
// own floating-point environment.
class FloatEnvironment : public ::testing::Environment {
  void SetUp() override { explore::setFloatEnvironment(); }
};
// Initialising this constant is what registers the environment, before main runs the tests.
// GoogleTest takes ownership of the object and deletes it, so nothing here may do so.
const auto* const environment = ::testing::AddGlobalTestEnvironment(new FloatEnvironment);

// Operands spread over every binade, with extra weight where flushing and
// overflow decide the result.
class OperandSource {
 public:
  // A fixed seed makes a failing pair come back on the next run. All draws share one engine, so
  // one draw more or less in any method changes every later operand.
  explicit OperandSource(std::uint32_t seed) : engine_(seed) {}

  // The exponent field is chosen first: one eighth of the operands each for field 0, fields 1 to 4
  // and fields 250 to 255, and the other five eighths uniform over 0 to 255. Field 255 gives an
  // infinity when the mantissa is 0 and a NaN otherwise.
  std::uint32_t any() {
    const std::uint32_t sign = (draw() & 1u) << 31;
    std::uint32_t field;
    switch (draw() % 8) {
      case 0: field = 0; break;                     // zeros and subnormals
      case 1: field = 1 + draw() % 4; break;     // lowest normal binades
      case 2: field = 250 + draw() % 6; break;   // near overflow, infinities, NaNs
      default: field = draw() % 256; break;
    }
    return sign | (field << 23) | mantissa();
  }

  // A second operand that puts a product or quotient with `a` near 2^-126.
  std::uint32_t nearFlush(std::uint32_t a, bool forDivision) {
    const int fieldA = static_cast<int>((a >> 23) & 0xff);
    // For a product the two unbiased exponents must add up to -126, so the field is 128 - fieldA.
    // With fieldA = 100 it is 28, and (100 - 127) + (28 - 127) = -126.
    const int target = forDivision ? fieldA - 127 + 127 - 126 + 127 : 127 - 126 + 127 - fieldA;
    // Shifting the field by -2 to +2 puts results on both sides of the threshold.
    int field = target + static_cast<int>(draw() % 5) - 2;
    // The target can leave the range of the field: a product with fieldA = 200 asks for -72, which
    // becomes 0. The upper limit is 254 because 255 would make the operand an infinity or a NaN.
    field = field < 0 ? 0 : (field > 254 ? 254 : field);
    return ((draw() & 1u) << 31) | (static_cast<std::uint32_t>(field) << 23) | mantissa();
  }

 private:
  // Half of the mantissas are 0, all ones or within 3 of all ones. These lie at the ends of a
  // binade, where rounding can carry into the next exponent; uniform draws would almost never hit
  // them.
  std::uint32_t mantissa() {
    switch (draw() % 6) {
      case 0: return 0;
      case 1: return 0x7fffff;
      case 2: return 0x7fffff - draw() % 4;
      default: return draw() & 0x7fffff;
    }
  }
  // The engine's values in 32 bits (its result type may be wider).
  std::uint32_t draw() { return static_cast<std::uint32_t>(engine_()); }

  std::mt19937 engine_;
};

TEST(SingleArithmetic, MatchesTheExactModelOnSpreadOperands) {
  OperandSource source(20261220);
  int failures = 0;
  // The limit is tested only between pairs, and one pair can fail in all four operations, so at
  // most 13 failures are reported.
  for (int i = 0; i < 2000000 && failures < 10; ++i) {
    const std::uint32_t a = source.any();
    const std::uint32_t b = (i % 4 == 0) ? source.nearFlush(a, i % 8 == 0) : source.any();
    const float fa = single(a), fb = single(b);
    // The comma keeps the count and the report under the same if. The operands are printed as bit
    // patterns, so that a failing pair can be put back exactly through single().
    if (!sameSingle(exact::add(a, b), addSingle(fa, fb))) ++failures, ADD_FAILURE() << "add " << std::hex << a << " " << b;
    if (!sameSingle(exact::subtract(a, b), subtractSingle(fa, fb))) ++failures, ADD_FAILURE() << "sub " << std::hex << a << " " << b;
    if (!sameSingle(exact::multiply(a, b), multiplySingle(fa, fb))) ++failures, ADD_FAILURE() << "mul " << std::hex << a << " " << b;
    if (!sameSingle(exact::divide(a, b), divideSingle(fa, fb))) ++failures, ADD_FAILURE() << "div " << std::hex << a << " " << b;
  }
}

// A processor left flushing subnormal operands and results (a parent's
// mode, a library's) must not change a single result: the program's set-up
// of the environment clears the mode, and the flush that the program wants
// is its own.  Operands come from the zero-exponent and lowest binades, and
// [0.5, 1) for the quotients that a zeroed subnormal would make infinite.
TEST(SingleArithmetic, ProcessorFlushModeLeftOnDoesNotChangeResults) {
#if defined(ULPX_TEST_HAS_FLUSH_MODE)
  const flushmode::FlushToZeroMode mode;
  // Without this check the test could pass with the mode never switched on, and would then prove
  // nothing about the set-up that follows.
  ASSERT_TRUE(flushmode::FlushToZeroMode::active());
  explore::setFloatEnvironment();
  EXPECT_FALSE(flushmode::FlushToZeroMode::active());
  std::mt19937 engine(126);
  const auto draw = [&] { return static_cast<std::uint32_t>(engine()); };
  // Exponent fields 0 to 2: zeros, subnormals and the two lowest normal binades, with either sign.
  const auto tiny = [&] { return ((draw() & 1u) << 31) | ((draw() % 3) << 23) | (draw() & 0x7fffffu); };
  const auto mismatch = [](std::uint32_t expected, float got) {
    return !static_cast<bool>(sameSingle(expected, got));
  };
  int failures = 0;
  for (int i = 0; i < 200000 && failures < 10; ++i) {
    // Every other b is 0x3f000000 plus up to 0x7fffff, that is 0.5 up to the last single below 1.
    const std::uint32_t a = tiny(), b = i % 2 ? tiny() : 0x3f000000u + (draw() & 0x7fffffu);
    const float fa = single(a), fb = single(b);
    // The division is b / a, so that the tiny operand is the divisor: 0.5 / 2^-127 is 2^126, but
    // would be infinite if the processor took the subnormal for zero. The chain stops at the first
    // mismatch, so a pair counts as one failure at most.
    if (mismatch(exact::add(a, b), addSingle(fa, fb)) ||
        mismatch(exact::subtract(a, b), subtractSingle(fa, fb)) ||
        mismatch(exact::multiply(a, b), multiplySingle(fa, fb)) ||
        mismatch(exact::divide(b, a), divideSingle(fb, fa))) {
      ++failures;
      ADD_FAILURE() << std::hex << a << " " << b;
    }
  }
#else
  GTEST_SKIP() << "no flush mode of this processor is known to the test";
#endif
}

TEST(SingleArithmetic, AdditionNearCancellationMatchesTheExactModel) {
  std::mt19937 engine(7);
  for (int i = 0; i < 500000; ++i) {
    const std::uint32_t a = engine() & 0x7fffffffu;
    if ((a >> 23) == 0xff) continue;
    // The offset runs from -4 to +4 units in the last place. For a below 4 it can wrap round: a =
    // 0 with -4 gives 0x7ffffffc, a NaN pattern, and the largest finite a plus 1 gives an
    // infinity. The next line drops both.
    const std::uint32_t b = (a + static_cast<std::uint32_t>(engine() % 9) - 4) ^ 0x80000000u;  // close to -a
    if (((b >> 23) & 0xff) == 0xff) continue;
    // Nearly all leading bits cancel, so the sum is a few units of a at most. For small a that is
    // below 2^-126, and the flush decides the result.
    ASSERT_TRUE(sameSingle(exact::add(a, b), addSingle(single(a), single(b)))) << std::hex << a << " " << b;
  }
}

// The expected bits are written by hand. In the row just below 2^-126 the exact product is 2^-126
// - 2^-150. Rounded to 24 bits it stays below 2^-126 and is flushed to zero; rounded straight to a
// multiple of 2^-149 it would be a tie that goes up to 2^-126 and escapes the flush.
struct OperationCase {
  const char* what;
  char op;
  std::uint32_t a, b, expected;
};

// Cases where a plain hardware operation followed by a flush of subnormal
// results, or one that treats subnormal operands as zero, goes wrong.
const OperationCase operationCases[] = {
    {"subnormal plus zero is flushed", '+', 0x000116c2, 0x00000000, 0x00000000},
    {"negative subnormal plus zero keeps its sign", '+', 0x800116c2, 0x00000000, 0x80000000},
    {"least normal minus its neighbour is flushed", '-', 0x00800001, 0x00800000, 0x00000000},
    {"a subnormal operand counts with its value", '+', 0x00000001, 0x00800000, 0x00800001},
    {"subnormal plus subnormal reaching 2^-126", '+', 0x00400000, 0x00400000, 0x00800000},
    {"product just below 2^-126 after 24-bit rounding", '*', 0x3f7fffff, 0x00800000, 0x00000000},
    {"negative product flushed to negative zero", '*', 0xbf7fffff, 0x00800000, 0x80000000},
    {"product rounding up to 2^-126 stays", '*', 0x3f7ffffe, 0x00800001, 0x00800000},
    {"half of 2^-126 is flushed", '*', 0x00800000, 0x3f000000, 0x00000000},
    {"half of 2^-125 is the least normal", '*', 0x01000000, 0x3f000000, 0x00800000},
    {"quotient below the normal range", '/', 0x00800000, 0x40000000, 0x00000000},
    {"negative quotient below the normal range", '/', 0x80800000, 0x40000000, 0x80000000},
    {"overflow gives infinity", '+', 0x7f7fffff, 0x73800000, 0x7f800000},
    {"tie at the top goes to 2^128", '+', 0x7f7fffff, 0x73000000, 0x7f800000},
    {"x - x is +0", '-', 0x3f800000, 0x3f800000, 0x00000000},
    {"-0 + -0 is -0", '+', 0x80000000, 0x80000000, 0x80000000},
    {"division by zero gives infinity", '/', 0x3f800000, 0x00000000, 0x7f800000},
};

TEST(SingleArithmetic, EdgeCases) {
  for (const OperationCase& c : operationCases) {
    const float a = single(c.a), b = single(c.b);
    float got = 0;
    switch (c.op) {
      case '+': got = addSingle(a, b); break;
      case '-': got = subtractSingle(a, b); break;
      case '*': got = multiplySingle(a, b); break;
      case '/': got = divideSingle(a, b); break;
    }
    EXPECT_TRUE(sameSingle(c.expected, got)) << c.what;
    // The model is held to the same table, since the random tests trust it as their only
    // reference. Plain equality of bits is enough here because no row expects a NaN.
    std::uint32_t model = 0;
    switch (c.op) {
      case '+': model = exact::add(c.a, c.b); break;
      case '-': model = exact::subtract(c.a, c.b); break;
      case '*': model = exact::multiply(c.a, c.b); break;
      case '/': model = exact::divide(c.a, c.b); break;
    }
    EXPECT_EQ(c.expected, model) << "the model disagrees: " << c.what;
  }
}

TEST(SingleArithmetic, InvalidOperationsGiveNaN) {
  const float inf = single(0x7f800000), zero = single(0);
  // Only the fact of a NaN is checked, because the sign and payload of the default NaN differ
  // between processors.
  EXPECT_TRUE(exact::isNaN(bitsOf(subtractSingle(inf, inf))));
  EXPECT_TRUE(exact::isNaN(bitsOf(multiplySingle(inf, zero))));
  EXPECT_TRUE(exact::isNaN(bitsOf(divideSingle(zero, zero))));
}

// '>' greater, '=' equal, '<' less or unordered, '-' not written.
struct ValueCase {
  // Each probe has three columns: its relation to x, its bits, and the difference probe - x in
  // flushing arithmetic. For x = 2^-126 the first probe is greater than x, yet its difference of
  // 2^-149 is written as 0.
  std::uint32_t x, fraction;
  std::int32_t exponent;
  std::uint32_t ulp;
  char rel1;
  std::uint32_t x1, d1;
  char rel2;
  std::uint32_t x2, d2;
  char rel3;
  std::uint32_t x3, d3;
};

constexpr std::uint32_t nan = 0x7fc00000, inf = 0x7f800000;
const ValueCase valueCases[] = {
    {0x3f800000, 0x3f000000, 1, 0x34000000, '>', 0x3f800001, 0x34000000, '=', 0x3f800000, 0, '-', 0, 0},
    {0x3fc00000, 0x3f400000, 1, 0x34000000, '>', 0x3fc00001, 0x34000000, '=', 0x3fc00000, 0, '-', 0, 0},
    {0x3dcccccd, 0x3f4ccccd, -3, 0x32000000, '>', 0x3dccccce, 0x32000000, '>', 0x3dccccce, 0x32000000, '=', 0x3dcccccd, 0},
    {0xbf800000, 0xbf000000, 1, 0x34000000, '>', 0xbf7ffffe, 0x34000000, '>', 0xbf7fffff, 0x33800000, '=', 0xbf800000, 0},
    {0x00000000, 0x00000000, 0, 0x33800000, '>', 0x33800000, 0x33800000, '>', 0x33000000, 0x33000000, '>', 0x32800000, 0x32800000},
    {0x80000000, 0x80000000, 0, 0x33800000, '>', 0x33800000, 0x33800000, '>', 0x33000000, 0x33000000, '>', 0x32800000, 0x32800000},
    {0x4b7fffff, 0x3f7fffff, 24, 0x3f800000, '>', 0x4b800000, 0x3f800000, '>', 0x4b800000, 0x3f800000, '=', 0x4b7fffff, 0},
    {0x00800000, 0x3f000000, -125, 0x00000001, '>', 0x00800001, 0x00000000, '=', 0x00800000, 0, '-', 0, 0},
    {0x80800000, 0xbf000000, -125, 0x00000001, '>', 0x80000000, 0x00800000, '=', 0x80800000, 0, '-', 0, 0},
    {0x0c000001, 0x3f000001, -102, 0x00800000, '>', 0x0c000002, 0x00800000, '=', 0x0c000001, 0, '-', 0, 0},
    {0x0c800001, 0x3f000001, -101, 0x01000000, '>', 0x0c800002, 0x01000000, '>', 0x0c800002, 0x01000000, '=', 0x0c800001, 0},
    {0x000116c2, 0x3f0b6100, -132, 0x00000000, '<', 0x00000000, 0x80000000, '<', 0x00000000, 0x80000000, '-', 0, 0},
    {0x800116c2, 0xbf0b6100, -132, 0x00000000, '>', 0x80000000, 0x00000000, '>', 0x80000000, 0x00000000, '>', 0x80000000, 0x00000000},
    {0x7f7fffff, 0x3f7fffff, 128, 0x73800000, '>', inf, inf, '>', inf, inf, '=', 0x7f7fffff, 0},
    {0xff7fffff, 0xbf7fffff, 128, 0x73800000, '>', 0xff7ffffe, 0x73800000, '>', 0xff7ffffe, 0x73800000, '=', 0xff7fffff, 0},
    {0x7f000000, 0x3f000000, 128, 0x73800000, '>', 0x7f000001, 0x73800000, '=', 0x7f000000, 0, '-', 0, 0},
    {inf, inf, 0, 0x33800000, '=', inf, 0, '=', inf, 0, '-', 0, 0},
    {nan, nan, 0, 0x33800000, '<', nan, nan, '<', nan, nan, '-', 0, 0},
};

// The verdict the output shows: equality tested first for x1 and x2,
// greater-than first for x3.
char relation(float probe, float x) {
  // At most one of the two comparisons can hold, so one order of tests serves all three probes. A
  // NaN fails both and ends in '<'.
  if (probe == x) return '=';
  if (probe > x) return '>';
  return '<';
}

void expectProbe(char rel, std::uint32_t value, std::uint32_t difference, float probe, float x, const char* name) {
  SCOPED_TRACE(name);
  EXPECT_EQ(rel, relation(probe, x));
  EXPECT_TRUE(sameSingle(value, probe));
  // The difference counts only where the values differ. For an infinite x the equal probe is
  // infinite too, and inf - inf would be a NaN, not the 0 in the table.
  if (rel != '=') {
    EXPECT_TRUE(sameSingle(difference, subtractSingle(probe, x)));
  }
}

TEST(ProbeArithmetic, WorkedValues) {
  for (const ValueCase& c : valueCases) {
    SCOPED_TRACE(::testing::Message() << std::hex << "x = " << c.x);
    const float x = single(c.x);
    EXPECT_TRUE(sameSingle(c.fraction, explore::fraction(x)));
    EXPECT_EQ(c.exponent, explore::exponent(x));
    // The ULP is computed from the exponent and not from x: exponent 1 gives 2^-23, exponent -125
    // gives 2^-149, and the -132 of a subnormal gives 0.
    const float ulp = explore::ulp(explore::exponent(x));
    EXPECT_TRUE(sameSingle(c.ulp, ulp));
    const explore::Probes p = explore::probes(x, ulp);
    expectProbe(c.rel1, c.x1, c.d1, p.x1, x, "x1");
    expectProbe(c.rel2, c.x2, c.d2, p.x2, x, "x2");
    // The third probe is looked at only when the second is greater than x. Both branches also
    // check that the row agrees, so a new row needs '-' as rel3 exactly when rel2 is not '>'.
    if (c.rel2 == '>') {
      ASSERT_NE('-', c.rel3);
      expectProbe(c.rel3, c.x3, c.d3, p.x3, x, "x3");
    } else {
      EXPECT_EQ('-', c.rel3);
    }
  }
}

TEST(ProbeArithmetic, FractionOfNaNIsQuieted) {
  // Quieting sets bit 22 and keeps sign and payload, so 0x7f800001 becomes 0x7fc00001 and a NaN
  // that is already quiet stays as it is. The bits are compared directly because sameSingle would
  // accept any NaN.
  EXPECT_EQ(0x7fc00001u, bitsOf(explore::fraction(single(0x7f800001))));
  EXPECT_EQ(0xffc12345u, bitsOf(explore::fraction(single(0xffc12345))));
}

// m1 * 2^e1 == m2 * 2^e2, decided in integers.
bool sameValue(std::uint64_t m1, int e1, std::uint64_t m2, int e2) {
  // Swapping puts the larger exponent first, so the shift below is never negative; the recursion
  // goes one level deep at most.
  if (e1 < e2) return sameValue(m2, e2, m1, e1);
  const int shift = e1 - e2;
  // Past 60 places a non-zero m1 would be at least 2^61, far above the significand of any single,
  // so only two zeros can be equal. The limit also keeps the shift inside the wide integer.
  if (shift > 60) return m1 == 0 && m2 == 0;
  return (exact::u128(m1) << shift) == m2;
}

// For every finite non-zero x: fraction(x) lies in [0.5, 1) with the sign
// of x and fraction(x) * 2^exponent(x) is x exactly; the ULP of a normal x
// is the gap to the next single away from zero, that of a subnormal is 0.
TEST(ProbeArithmetic, ExponentFractionAndUlpAgreeWithTheBits) {
  std::mt19937 engine(11);
  for (int i = 0; i < 1000000; ++i) {
    // Every subnormal fraction field's leading-bit position, then random patterns.
    const std::uint32_t bits = i < 4096 ? (static_cast<std::uint32_t>(i) * 2053u) & 0x807fffffu : static_cast<std::uint32_t>(engine());
    const exact::Decoded d = exact::decode(bits);
    if (d.zero || d.nan || d.infinite) continue;
    const float x = single(bits);
    const std::int32_t e = explore::exponent(x);
    const exact::Decoded f = exact::decode(bitsOf(explore::fraction(x)));
    ASSERT_EQ(-24, f.exponent) << std::hex << bits;  // the exponent field of [0.5, 1)
    ASSERT_EQ(d.negative, f.negative) << std::hex << bits;
    // The fraction is f.significand * 2^-24, so multiplying by 2^e gives the exponent e - 24. For
    // x = 1, e is 1 and both sides are 2^23 * 2^-23.
    ASSERT_TRUE(sameValue(d.significand, d.exponent, f.significand, e - 24)) << std::hex << bits;
    const exact::Decoded u = exact::decode(bitsOf(explore::ulp(e)));
    const bool subnormal = ((bits >> 23) & 0xff) == 0;
    if (subnormal) {
      ASSERT_TRUE(u.zero && !u.negative) << std::hex << bits;
      continue;
    }
    // Adding 1 to the pattern steps away from zero for either sign, because the sign has its own
    // bit. After the largest finite single comes infinity, which has no gap to measure.
    const exact::Decoded next = exact::decode(bits + 1);
    if (next.infinite) continue;
    // The next single may lie in the binade above, so its significand is first brought to the
    // scale of x. For 0x3fffffff that is 0x1000000 - 0xffffff = 1 unit of 2^-23.
    const std::uint64_t gap = (next.significand << (next.exponent - d.exponent)) - d.significand;
    ASSERT_TRUE(sameValue(gap, d.exponent, u.significand, u.exponent)) << std::hex << bits;
  }
}

TEST(ProbeArithmetic, DigitCount) {
  const std::pair<std::int32_t, std::int32_t> cases[] = {
      {0, 1}, {-148, 4}, {-100, 4}, {-3, 2}, {9, 1}, {10, 2}, {99, 2}, {100, 3}, {128, 3},
      {-1, 2}, {-9, 2}, {-10, 3}, {-99, 3}, {2147483647, 10}, {INT32_MIN, 11},
  };
  for (const auto& [n, count] : cases) EXPECT_EQ(count, explore::digitCount(n)) << n;
  // These are the exponents a finite single can have: 2^-149 is 0.5 * 2^-148, and the largest
  // values lie just below 2^128. The minus sign counts as a digit, as it does in the length of the
  // string.
  for (std::int32_t e = -148; e <= 128; ++e) {
    EXPECT_EQ(static_cast<std::int32_t>(std::to_string(e).size()), explore::digitCount(e)) << e;
  }
}

struct CountCase {
  // The count is ((end + step) - start) / step in single arithmetic, truncated. For 1 2 0.5 that
  // is 1.5 / 0.5 = 3, so both ends are counted. A NaN, infinite or too large quotient gives
  // INT32_MIN, which as a negative count yields no values.
  std::uint32_t start, end, step;
  std::int32_t count;
};

TEST(ProbeArithmetic, RangeCount) {
  const CountCase cases[] = {
      {0x3f800000, 0x40000000, 0x3dcccccd, 10},          // 1 2 0.1: the quotient is 10.999999
      {0x00000000, 0x3f800000, 0x3dcccccd, 11},          // 0 1 0.1
      {0x3f800000, 0x3f000000, 0xbdcccccd, 6},           // 1 0.5 -0.1
      {0x3f800000, 0x40000000, 0xbdcccccd, -9},          // 1 2 -0.1: negative, no values
      {0x3f800000, 0x40000000, 0x00000000, INT32_MIN},   // zero step: infinite quotient
      {0x3f800000, 0x40000000, 0x3089705f, 1000000000},  // 1 2 1e-9
      {0x3f800000, 0x40000000, 0x3f000000, 3},           // 1 2 0.5
      {0x7fc00000, 0x40000000, 0x3f000000, INT32_MIN},   // NaN start
      {0x3f800000, 0x7fc00000, 0x3f000000, INT32_MIN},   // NaN end
      {0x3f800000, 0x40000000, 0x7f800000, INT32_MIN},   // infinite step: NaN quotient
      {0x00000000, 0x4f000000, 0x3f800000, INT32_MIN},   // quotient 2^31 is out of range
  };
  for (const CountCase& c : cases) {
    EXPECT_EQ(c.count, explore::rangeCount(single(c.start), single(c.end), single(c.step)))
        << std::hex << c.start << " " << c.end << " " << c.step;
  }
}

TEST(ProbeArithmetic, CountConversion) {
  EXPECT_EQ(INT32_MIN, explore::countFromQuotient(single(0xcf000000)));  // -2^31 fits
  // The next single beyond -2^31 is 256 further out and no longer fits. Its result equals that of
  // the line above, so INT32_MIN alone does not tell a fitting quotient from one out of range.
  EXPECT_EQ(INT32_MIN, explore::countFromQuotient(single(0xcf000001)));
  // 0x4effffff is 2^31 - 128, the largest single that still fits.
  EXPECT_EQ(2147483520, explore::countFromQuotient(single(0x4effffff)));
  EXPECT_EQ(-10, explore::countFromQuotient(single(0xc12ccccd)));  // -10.8 truncates toward zero
  EXPECT_EQ(INT32_MIN, explore::countFromQuotient(single(0xff800000)));
}

}  // namespace
