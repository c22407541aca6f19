// Compiled formats against the format interpreter: every layout of the
// program, and formats that exercise reversion, repeats and the conditions,
// written both ways with the same items must give the same records and the
// same condition.
#include <array>
#include <bit>
#include <cstdint>
#include <functional>
#include <limits>
#include <string>
#include <string_view>
#include <thread>

#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

#include "explore/driver.h"
#include "explore/layouts.h"
#include "tests/support/output_testing.h"
#include "textio/formatted.h"
#include "textio/testing/descriptors.h"
#include "textio/formatted_compiled.h"
#include "textio/testing/records.h"
#include "textio/listout.h"
#include "textio/units.h"

using namespace textio;
using namespace outputtest;
namespace layouts = explore::layouts;

namespace {

float fromBits(std::uint32_t bits) {
  volatile std::uint32_t held = bits;
  return std::bit_cast<float>(held);
}

ItemRef asItem(std::string_view text) { return characterItem(text); }
ItemRef asItem(float value) { return singleItem(value); }
ItemRef asItem(std::int32_t value) { return integerItem(value); }
ItemRef asItem(IntegerWithWidth value) { return integerItem(value.value, value.width); }

// Singles that each edit differently: signed zeros, subnormals, the
// largest finite, infinities, NaNs, values whose fields overflow into
// asterisks, and ordinary values with and without a fraction.
const float singles[] = {
    fromBits(0x00000000u),  // +0
    fromBits(0x80000000u),  // -0
    fromBits(0x00000001u),  // the least subnormal
    fromBits(0x000116c2u),  // 1E-40
    fromBits(0x807fffffu),  // the largest subnormal, negative
    fromBits(0x00800000u),  // the least normal
    fromBits(0x7f7fffffu),  // the largest finite
    fromBits(0xff7fffffu),  // its negative
    fromBits(0x7f800000u),  // +infinity
    fromBits(0xff800000u),  // -infinity
    fromBits(0x7fc00000u),  // a quiet NaN
    fromBits(0xffc00001u),  // a negative NaN with payload
    fromBits(0xaedbe6ffu),  // -1.0E-10: asterisks in the 13-column fields
    fromBits(0x3f800000u),  // 1
    fromBits(0xbf000000u),  // -0.5
    fromBits(0x3f8147aeu),  // 1.01
    fromBits(0x358637bdu),  // 1E-6
    fromBits(0x4b7fffffu),  // 16777215
    fromBits(0x501502f9u),  // 1E10
};

const std::int32_t exponents[] = {0, 1, -1, 9, -9, 10, 128, -126, -149, 1234, -132, 2147483647,
                                  std::numeric_limits<std::int32_t>::min()};

class CompiledFormat : public ::testing::Test, protected ResultsCapture {
 protected:
  // Records and condition of one statement run through the interpreter,
  // then through the compiled format; each must be the other's.
  template <const Format& F, typename... Items>
  static void expectSamePaths(std::int32_t unit, const Items&... items) {
    std::string interpretedSaid, compiledSaid;
    const std::string interpreted = captured(
        [&] {
          const std::array<ItemRef, sizeof...(Items)> itemRefs{asItem(compiled::ItemOf<Items>(items))...};
          return outcome(formattedWrite(unit, F, itemRefs));
        },
        &interpretedSaid);
    const std::string compiledOut = captured(
        [&] { return outcome(compiledWrite<F>(unit, items...)); }, &compiledSaid);
    EXPECT_EQ(compiledOut, interpreted);
    EXPECT_EQ(compiledSaid, interpretedSaid);
  }

  template <const Format& F, typename... Items>
  static void expectSamePaths(const Items&... items) {
    expectSamePaths<F>(resultsUnit, items...);
  }

 private:
  static std::string outcome(const Condition& c) { return describe(c) + " on unit " + std::to_string(c.unit); }
};

// The layouts without numbers: the texts exactly as the program passes them,
// a long one, and an empty one.
TEST_F(CompiledFormat, TextLayoutsWriteTheSameRecords) {
  const std::string longText(300, 'n');
  for (std::string_view text : {std::string_view(" Model: x =s*2^exponent*fractie"), std::string_view(),
                                std::string_view(longText)}) {
    SCOPED_TRACE(text.size());
    expectSamePaths<layouts::prompt>(text);
    expectSamePaths<layouts::singleText>(text);
    expectSamePaths<layouts::twoTextsOnTwoLines>(text, std::string_view(" ULP(x) =2**(exponent(x) -24)"));
    expectSamePaths<layouts::columnHeads>(" x", text, "exponent(x)", " ULP(x)");
    expectSamePaths<layouts::question>(text);
    expectSamePaths<layouts::fileNameMessage>("Fisier de rezultate: ", text);
    expectSamePaths<layouts::lastMessage>(text);
    expectSamePaths<layouts::verdictWithColon>(text);
    expectSamePaths<layouts::verdictWithoutColon>(text);
  }
  expectSamePaths<layouts::separator>();
}

// The value line at every run-time width from 1 to 4, with exponents that
// fit and exponents that become asterisks.
TEST_F(CompiledFormat, ValueLineAtRunTimeWidthsOneToFour) {
  for (std::int32_t width = 1; width <= 4; ++width) {
    for (float x : singles) {
      for (std::int32_t exponent : exponents) {
        SCOPED_TRACE(testing::Message() << "width " << width << " x bits " << std::bit_cast<std::uint32_t>(x)
                                        << " exponent " << exponent);
        expectSamePaths<layouts::valueLine>("x: ", x, x, IntegerWithWidth{exponent, width}, x);
      }
    }
  }
}

// A width that no field can have ends the statement with the same
// condition either way.
TEST_F(CompiledFormat, BadRunTimeWidthGivesTheSameCondition) {
  for (std::int32_t width : {-1, 0, 32767, 32768}) {
    SCOPED_TRACE(width);
    expectSamePaths<layouts::valueLine>("x: ", 1.0f, 0.5f, IntegerWithWidth{1, width}, 1.0f);
  }
}

// Probe lines, left open, completed by each kind of verdict: the records
// of the pair must agree, the open part included.
TEST_F(CompiledFormat, ProbeLinesAndVerdicts) {
  for (float probe : singles) {
    SCOPED_TRACE(std::bit_cast<std::uint32_t>(probe));
    expectSamePaths<layouts::probeLine>("x1:", probe, probe);
    expectSamePaths<layouts::verdictWithColon>("x1 >x", "x1-x = ", probe);
    expectSamePaths<layouts::probeLine>("x2:", probe, probe);
    expectSamePaths<layouts::verdictWithoutColon>("x2 >x", "x2-x = ", probe);
  }
}

// A unit without a record buffer: the same condition, nothing written.
TEST_F(CompiledFormat, UnitWithoutRecordGivesTheSameCondition) {
  expectSamePaths<layouts::singleText>(7, "text");
}

// Formats beyond the program's: format control that the compiler runs must
// be the interpreter's (reversion, repeats, nested groups, the colon) and
// so must its conditions (an item that does not fit its descriptor, items
// left with no data descriptor).
namespace general {
using namespace textio::descriptors;
constexpr Format reversion = format({lit("h:"), group(), A(), P(1), G(14, 7), endGroup()});
constexpr Format repeats = format({repeated(2, A()), lit("|"), slash(2), I(5)});
constexpr Format nested = format({group(3), lit("<"), group(2), lit("-"), endGroup(), lit(">"), endGroup(), A()});
constexpr Format colonFirst = format({A(), colon(), lit("tail"), A()});
constexpr Format onlyLiterals = format({lit("x")});
constexpr Format minimal = format({lit("["), I(0), lit("]")});
constexpr Format literalsAroundATab = format({lit("ab"), lit("cd"), T(2), lit("X"), lit("Y")});
}  // namespace general

TEST_F(CompiledFormat, GeneralFormatControlAndConditions) {
  expectSamePaths<general::reversion>("a", 1.0f, "b", -0.0f, "c", fromBits(0x7fc00000u));
  expectSamePaths<general::reversion>("a");
  expectSamePaths<general::repeats>("a", "b", std::int32_t{42}, "c", "d", std::int32_t{-7}, "e");
  expectSamePaths<general::nested>("end");
  expectSamePaths<general::colonFirst>("a");
  expectSamePaths<general::colonFirst>("a", "b");
  expectSamePaths<general::minimal>(std::numeric_limits<std::int32_t>::min());
  expectSamePaths<general::literalsAroundATab>();
  // Conditions: 61 and 105.
  expectSamePaths<general::reversion>(1.0f);
  expectSamePaths<general::repeats>("a", 1.0f);
  expectSamePaths<general::onlyLiterals>("a");
}

// The two paths must not agree by both writing nothing.
TEST_F(CompiledFormat, CompiledPathWritesTheLayout) {
  std::string said;
  const std::string out = captured(
      [] { return describe(compiledWrite<layouts::valueLine>(resultsUnit, "x: ", 1.0f, 0.5f, IntegerWithWidth{1, 1},
                                                             fromBits(0x34000000u))); },
      &said);
  EXPECT_EQ(said, "0");
  EXPECT_EQ(out, "\r\nx:   1.000000        0.5000000      1             1.192093E-07\r\n");
  EXPECT_EQ(captured([] { return describe(compiledWrite<general::onlyLiterals>(resultsUnit, "a")); }, &said), "");
  EXPECT_EQ(said, "105");
}

// Literals that follow one another are copied as one joined text: the
// joined copy must land where the first literal starts, and a tab between
// two literals must still move the second.
TEST_F(CompiledFormat, NeighbouringLiteralsLandWhereEachBelongs) {
  using namespace textio::descriptors;
  static constexpr Format afterAField = format({A(), lit("ab"), lit("cd"), lit("e")});
  static constexpr Format tabBetween = format({lit("ab"), lit("cd"), T(2), lit("X"), lit("Y")});
  static constexpr Format openThenJoined = format({lit("p"), lit("q"), dollar()});
  struct Case {
    const char* what;
    std::function<Condition()> write;
    std::string expected;
  };
  const Case cases[] = {
      {"three literals after a field", [] { return compiledWrite<afterAField>(resultsUnit, "x"); }, "xabcde\r\n"},
      {"a tab back between literals overwrites", [] { return compiledWrite<tabBetween>(resultsUnit); },
       "aXYd\r\n"},
      {"the separator: one group of 71 literals", [] { return compiledWrite<layouts::separator>(resultsUnit); },
       std::string(71, '-') + "\r\n"},
      {"joined literals left open, then continued",
       [] {
         if (Condition c = compiledWrite<openThenJoined>(resultsUnit)) return c;
         return compiledWrite<openThenJoined>(resultsUnit);
       },
       "pqpq"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::string said;
    EXPECT_EQ(captured([&] { return describe(c.write()); }, &said), c.expected);
    EXPECT_EQ(said, "0");
  }
}

// Every record reaches the system with one call of its own, a record left
// open included: on a socket that keeps the bounds of each write, a probe
// line arrives as its open part and then its verdict, and each other record
// whole.
TEST(CompiledPlan, EveryRecordIsOneWriteOfItsOwn) {
  ChildResult r = inChild([] {
    int ends[2];
    if (socketpair(AF_UNIX, SOCK_SEQPACKET, 0, ends) != 0) return std::string("no socket pair");
    dup2(ends[0], STDOUT_FILENO);
    close(ends[0]);
    const std::int32_t console = consoleOutputUnit;
    std::string said;
    said += describe(compiledWrite<layouts::valueLine>(console, "x: ", 1.0f, 0.5f, IntegerWithWidth{1, 1},
                                                       fromBits(0x34000000u)));
    said += describe(listWriteWithoutItems(console));
    said += describe(compiledWrite<layouts::probeLine>(console, "x1:", fromBits(0x3f800001u), fromBits(0x3f000001u)));
    said += describe(compiledWrite<layouts::verdictWithColon>(console, "x1 >x", "x1-x = ", fromBits(0x34000000u)));
    said += describe(compiledWrite<layouts::probeLine>(console, "x2:", 1.0f, 0.5f));
    said += describe(compiledWrite<layouts::verdictWithoutColon>(console, "x2 =x"));
    said += describe(compiledWrite<layouts::separator>(console));
    close(STDOUT_FILENO);
    said += "|";
    char message[512];
    for (ssize_t n; (n = recv(ends[1], message, sizeof message, MSG_DONTWAIT)) > 0;) {
      said += std::string(message, static_cast<std::size_t>(n)) + "|";
    }
    return said;
  });
  EXPECT_EQ(r.said,
            "0000000|\r\n|x:   1.000000        0.5000000      1             1.192093E-07\r\n| \r\n|"
            "x1:  1.000000        0.5000001    |  x1 >x         x1-x =  1.192093E-07\r\n|"
            "x2:  1.000000        0.5000000    |  x2 =x\r\n|" +
                std::string(71, '-') + "\r\n|");
}

// The usual way of a record meeting a full non-blocking pipe: a record that
// the system refuses at first is waited for and written whole, once, in
// order with the records around it.
TEST(CompiledPlan, RecordsOnAFullNonBlockingPipeArriveWholeAndOnce) {
  ChildResult r = inChild([] {
    int ends[2];
    if (pipe(ends) != 0) return std::string("pipe");
    dup2(ends[1], STDOUT_FILENO);
    close(ends[1]);
    fcntl(STDOUT_FILENO, F_SETFL, O_NONBLOCK);
    const std::string block(4096, 'f');
    std::string expected;
    while (write(STDOUT_FILENO, block.data(), block.size()) == static_cast<ssize_t>(block.size())) expected += block;
    std::string received;
    std::thread reader([&] {
      usleep(20000);  // the first records meet the pipe full
      char chunk[1000];
      for (ssize_t n; (n = read(ends[0], chunk, sizeof chunk)) != 0;) {
        if (n > 0) received.append(chunk, static_cast<std::size_t>(n));
        usleep(50);
      }
    });
    std::string said;
    for (int i = 0; i < 300; ++i) {
      said += describe(compiledWrite<layouts::probeLine>(consoleOutputUnit, "x2:", 1.0f, 0.5f));
      said += describe(compiledWrite<layouts::verdictWithoutColon>(consoleOutputUnit, "x2 =x"));
      expected += "x2:  1.000000        0.5000000      x2 =x\r\n";
    }
    close(STDOUT_FILENO);
    reader.join();
    return (said == std::string(600, '0') ? "0" : said) + (received == expected ? " intact" : " damaged");
  });
  EXPECT_EQ(r.said, "0 intact");
}

// A unit without a record buffer (here unit 2, which is no output unit)
// gives one message, 66, on every way a record is made: the compiled
// statement, the interpreter, list-directed output and a whole record.
TEST(CompiledPlan, UnitWithoutARecordBufferGives66OnEveryPath) {
  constexpr std::int32_t noOutputUnit = 2;
  const ItemRef text[] = {characterItem("x")};
  ListWriteState list = beginListWrite(noOutputUnit);
  static_cast<void>(putCharacterItem(list, "x", 1));
  const struct {
    const char* path;
    Condition condition;
  } paths[] = {
      {"compiled", compiledWrite<layouts::singleText>(noOutputUnit, "x")},
      {"interpreter", formattedWrite(noOutputUnit, layouts::singleText, text)},
      {"list-directed", endListWrite(list)},
      {"list-directed without items", listWriteWithoutItems(noOutputUnit)},
      {"whole record", putRecord(noOutputUnit, "x", 1, false)},
  };
  for (const auto& p : paths) {
    SCOPED_TRACE(p.path);
    EXPECT_EQ(describe(p.condition), "66");
    EXPECT_EQ(p.condition.unit, noOutputUnit);
  }
}

}  // namespace
