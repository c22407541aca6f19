// The wide unsigned integer under decimal input and field editing, against
// two independent models: 128-bit arithmetic for values that fit it, and
// schoolbook arithmetic on decimal strings for values of up to 1024 bits.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <string>

#include "textio/wide_uint.h"

namespace {

using textio::Uint128;
using Wide4 = textio::WideUint<4>;
using Wide16 = textio::WideUint<16>;

Wide4 wideOf(Uint128 v) {
  Wide4 w = Wide4::of(static_cast<std::uint64_t>(v >> 64));
  w.shiftLeft(64);
  w.multiplyAdd(1, static_cast<std::uint64_t>(v));
  return w;
}

int bitLengthOf(Uint128 v) {
  int n = 0;
  for (; v != 0; v >>= 1) ++n;
  return n;
}

// Read back through the operations under test: two divisions by 2^32.
Uint128 valueOf(Wide4 w) {
  Uint128 v = 0;
  std::uint64_t parts[4];
  for (auto& part : parts) part = w.divide(std::uint64_t{1} << 32);
  EXPECT_TRUE(w.isZero()) << "the value does not fit 128 bits";
  for (int i = 3; i >= 0; --i) v = (v << 32) | parts[i];
  return v;
}

// Random operations on values below 2^128, each checked against the same
// operation in 128 bits.
TEST(WideUint, MatchesOneHundredTwentyEightBitArithmetic) {
  std::mt19937_64 rng(7);
  for (int trial = 0; trial < 20000; ++trial) {
    const int aBits = static_cast<int>(rng() % 128), bBits = static_cast<int>(rng() % 128);
    const Uint128 a = ((static_cast<Uint128>(rng()) << 64) | rng()) >> (127 - aBits);
    const Uint128 b = ((static_cast<Uint128>(rng()) << 64) | rng()) >> (127 - bBits);
    const Wide4 wa = wideOf(a), wb = wideOf(b);
    SCOPED_TRACE(testing::Message() << "trial " << trial);
    ASSERT_EQ(valueOf(wa), a);
    EXPECT_EQ(wa.bitLength(), bitLengthOf(a));
    EXPECT_EQ(wa.isZero(), a == 0);
    EXPECT_EQ(compare(wa, wb), a < b ? -1 : a > b ? 1 : 0);
    const int index = static_cast<int>(rng() % 140);
    EXPECT_EQ(wa.bit(index), index < 128 && ((a >> index) & 1) != 0);
    EXPECT_EQ(wa.lowBitsZero(index), index >= 128 ? a == 0 : (a & ((Uint128{1} << index) - 1)) == 0);
    EXPECT_EQ(wa.bitsFrom(index), index >= 128 ? 0 : static_cast<std::uint64_t>(a >> index));
    Wide4 shiftedRight = wa;
    shiftedRight.shiftRight(index);
    EXPECT_EQ(valueOf(shiftedRight), index >= 128 ? 0 : a >> index);
    const int leftShift = std::min(index, 128);  // what 256 bits hold past a value below 2^128
    Wide4 shiftedLeft = wa;
    shiftedLeft.shiftLeft(leftShift);
    EXPECT_EQ(shiftedLeft.bitLength(), a == 0 ? 0 : bitLengthOf(a) + leftShift);
    shiftedLeft.shiftRight(leftShift);
    EXPECT_EQ(valueOf(shiftedLeft), a) << "shift left by " << leftShift << " and back";
    const Uint128 high = std::max(a, b), low = std::min(a, b);
    Wide4 difference = wideOf(high);
    difference.subtract(wideOf(low));
    EXPECT_EQ(valueOf(difference), high - low);
    const std::uint64_t divisor = rng() >> (rng() % 64) | 1;
    Wide4 quotient = wa;
    EXPECT_EQ(quotient.divide(divisor), static_cast<std::uint64_t>(a % divisor));
    EXPECT_EQ(valueOf(quotient), a / divisor);
    if (aBits <= 63) {
      const std::uint64_t factor = rng() >> (rng() % 64), addend = rng();
      Wide4 product = wa;
      product.multiplyAdd(factor, addend);
      EXPECT_EQ(valueOf(product), a * factor + addend);
    }
  }
}

// Decimal digits of a decimal string times a small factor, plus an addend.
std::string multiplyAdd(const std::string& decimal, unsigned factor, unsigned addend) {
  std::string out;
  std::uint64_t carry = addend;
  for (auto it = decimal.rbegin(); it != decimal.rend(); ++it) {
    const std::uint64_t v = static_cast<std::uint64_t>(*it - '0') * factor + carry;
    out.insert(out.begin(), static_cast<char>('0' + v % 10));
    carry = v / 10;
  }
  for (; carry != 0; carry /= 10) out.insert(out.begin(), static_cast<char>('0' + carry % 10));
  out.erase(0, std::min(out.find_first_not_of('0'), out.size() - 1));
  return out;
}

std::string decimalOf(Wide16 w) {
  std::string out;
  do {
    out.insert(out.begin(), static_cast<char>('0' + w.divide(10)));
  } while (!w.isZero());
  return out;
}

// 3^j * 2^s * 10^t for sizes up to the capacity of the decimal input's
// numbers, against the same products on decimal strings.
TEST(WideUint, MatchesDecimalStringArithmeticUpToOneThousandBits) {
  for (int j : {0, 1, 40, 41, 200, 400}) {
    for (int s : {0, 1, 63, 64, 65, 130}) {
      for (int t : {0, 1, 18, 19, 20, 38}) {
        std::string expected = "1";
        for (int i = 0; i < j; ++i) expected = multiplyAdd(expected, 3, 0);
        for (int i = 0; i < s; ++i) expected = multiplyAdd(expected, 2, 0);
        expected += std::string(static_cast<std::size_t>(t), '0');
        Wide16 w = Wide16::powerOf(3, j);
        w.shiftLeft(s);
        w.multiplyByPowerOfTen(t);
        SCOPED_TRACE(testing::Message() << "3^" << j << " * 2^" << s << " * 10^" << t);
        EXPECT_EQ(decimalOf(w), expected);
        Wide16 back = w;
        back.subtract(w);
        EXPECT_TRUE(back.isZero());
        EXPECT_EQ(compare(back, Wide16{}), 0);
        EXPECT_EQ(compare(Wide16::of(1), w), w.bitLength() > 1 ? -1 : 0);
      }
    }
  }
}

// Digits added one by one, as decimal input builds its integer.
TEST(WideUint, BuildsAnIntegerDigitByDigit) {
  const std::string digits = "3402823466385288598117041834845169254400000000000000000000000000000000000001"
                             "17549435082228750796873653722224568";
  Wide16 w;
  for (char c : digits) w.multiplyAdd(10, static_cast<std::uint64_t>(c - '0'));
  EXPECT_EQ(decimalOf(w), digits);
  EXPECT_EQ(Wide16::powerOfTwo(1000).bitLength(), 1001);
  EXPECT_EQ(Wide16::powerOfTwo(64).bitsFrom(64), 1u);
}

}  // namespace
