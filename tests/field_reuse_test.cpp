// The field texts that the compiled formats reuse: whatever came before, a
// text must be the fresh edit of the very bits, the very request and the
// very width asked for.
#include <bit>
#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "explore/layouts.h"
#include "textio/formatted/reuse.h"
#include "textio/numedit.h"

using namespace textio;

namespace {

float fromBits(std::uint32_t bits) {
  volatile std::uint32_t held = bits;
  return std::bit_cast<float>(held);
}

// The program's three requests of format-directed fields, as its layouts
// make them.
constexpr RealFieldSpec valueField = explore::layouts::fieldRequests[0];
constexpr RealFieldSpec fractionField = explore::layouts::fieldRequests[1];
constexpr RealFieldSpec ulpField = explore::layouts::fieldRequests[2];

std::string freshReal(float value, const RealFieldSpec& request) {
  std::string text(static_cast<std::size_t>(request.width), '?');
  editReal(value, request, text.data());
  return text;
}

template <RealFieldSpec Request>
std::string reusedReal(float value) {
  std::string text(static_cast<std::size_t>(Request.width), '?');
  formatted::editRealReusing<Request>(value, text.data());
  return text;
}

std::string freshInteger(std::int32_t value, std::int32_t width) {
  std::string text(static_cast<std::size_t>(width), '?');
  editInteger(value, width, text.data());
  return text;
}

std::string reusedInteger(std::int32_t value, std::int32_t width) {
  std::string text(static_cast<std::size_t>(width), '?');
  formatted::editIntegerReusing(value, width, text.data());
  return text;
}

// A value after `bits` whose key falls in the same slot and whose text
// differs: the pair that a cache keyed by its slot alone would confuse.
std::uint32_t slotNeighbour(std::uint32_t bits, const RealFieldSpec& request) {
  using Texts = formatted::RecentTexts<14>;
  for (std::uint32_t other = bits + 1;; ++other) {
    if (Texts::slotOf(other) == Texts::slotOf(bits) &&
        freshReal(fromBits(other), request) != freshReal(fromBits(bits), request))
      return other;
  }
}

// Sequences that a sweep makes and sequences that defeat a careless key:
// repeats, neighbours one bit apart, values that share a slot, signed
// zeros, NaNs with payloads, and a ULP with its half and quarter.
std::vector<std::uint32_t> sequence() {
  std::vector<std::uint32_t> bits = {0x3f800000u, 0x3f800001u, 0x3f800000u, 0x3f800000u, 0x34000000u,
                                     0x33800000u, 0x33000000u, 0x34000000u, 0x00000000u, 0x80000000u,
                                     0x7fc00000u, 0xffc00001u, 0x7f800000u, 0xff800000u, 0x000116c2u,
                                     0xaedbe6ffu, 0xbf000000u, 0x4b7fffffu};
  for (std::uint32_t base : {0x3f8147aeu, 0x358637bdu, 0x501502f9u}) {
    const std::uint32_t other = slotNeighbour(base, valueField);
    for (int round = 0; round < 3; ++round) {
      bits.push_back(base);
      bits.push_back(other);
    }
  }
  return bits;
}

// Each request's texts, fed the same sequence twice (so that the second
// pass meets a full cache), are the fresh edits.
TEST(FieldReuse, RealTextsAreTheFreshEditsOfTheirBits) {
  for (int pass = 0; pass < 2; ++pass) {
    for (std::uint32_t bits : sequence()) {
      SCOPED_TRACE(testing::Message() << "pass " << pass << " bits " << std::hex << bits);
      const float value = fromBits(bits);
      EXPECT_EQ(reusedReal<valueField>(value), freshReal(value, valueField));
      EXPECT_EQ(reusedReal<fractionField>(value), freshReal(value, fractionField));
      EXPECT_EQ(reusedReal<ulpField>(value), freshReal(value, ulpField));
    }
  }
}

// The same bits under the three requests, in turns: each request keeps its
// own text (the widths and digit counts differ, and so do the texts).
TEST(FieldReuse, SameBitsUnderAnotherRequestGetTheirOwnText) {
  const float value = fromBits(0x3fc00000u);  // 1.5
  const std::string asValue = freshReal(value, valueField);
  const std::string asFraction = freshReal(value, fractionField);
  const std::string asUlp = freshReal(value, ulpField);
  ASSERT_NE(asValue, asFraction);
  ASSERT_NE(asFraction, asUlp);
  for (int round = 0; round < 3; ++round) {
    EXPECT_EQ(reusedReal<valueField>(value), asValue);
    EXPECT_EQ(reusedReal<fractionField>(value), asFraction);
    EXPECT_EQ(reusedReal<ulpField>(value), asUlp);
  }
}

// A run-time width is part of the key: the exponent of the value line is
// written at the width the program asks for each time.
TEST(FieldReuse, IntegerWidthIsPartOfTheKey) {
  struct Case {
    std::int32_t value, width;
    const char* text;
  };
  const Case cases[] = {{1234, 4, "1234"}, {1234, 3, "***"}, {1234, 4, "1234"}, {1234, 1, "*"},
                        {-132, 4, "-132"}, {-132, 3, "***"}, {1, 1, "1"},      {1, 4, "   1"},
                        {1, 1, "1"},       {-1, 2, "-1"},    {1234, 16, "            1234"}};
  for (int pass = 0; pass < 2; ++pass) {
    for (const Case& c : cases) {
      SCOPED_TRACE(testing::Message() << c.value << " in " << c.width);
      EXPECT_EQ(reusedInteger(c.value, c.width), c.text);
      EXPECT_EQ(freshInteger(c.value, c.width), c.text);
    }
  }
}

// What a block edits under one request does not evict itself: after a
// value and its neighbour one bit up (x and x1), both texts are still held,
// and so are those of a ULP with its half and quarter (the three
// differences of a block).
template <RealFieldSpec Request>
bool held(std::uint32_t bits) {
  char text[Request.width];
  return formatted::realTexts<Request>.copyIfHeld(bits, text, sizeof text);
}

TEST(FieldReuse, TextsOfOneBlockAreAllStillHeld) {
  for (std::uint32_t bits = 2u << 23; bits < 0xff000000u; bits += 65521u) {
    SCOPED_TRACE(bits);
    reusedReal<valueField>(fromBits(bits));
    reusedReal<valueField>(fromBits(bits + 1));
    EXPECT_TRUE(held<valueField>(bits) && held<valueField>(bits + 1));
    const std::uint32_t half = bits - (1u << 23), quarter = bits - (2u << 23);
    reusedReal<ulpField>(fromBits(bits));
    reusedReal<ulpField>(fromBits(half));
    reusedReal<ulpField>(fromBits(quarter));
    EXPECT_TRUE(held<ulpField>(bits) && held<ulpField>(half) &&
                held<ulpField>(quarter));
  }
}

}  // namespace
