// Decimal text to single: grammar, special words, limits and exact rounding.
//
// Expected results come from bit patterns worked out by hand, from glibc's
// exact printf digits and from glibc's correctly rounded strtof, never from a
// float operation of this process.
#include "textio/decimal.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>
#include <string_view>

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

// The documented edge cases of the conversion.
INSTANTIATE_TEST_SUITE_P(DocumentedCases, TokenTable, testing::Values(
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
