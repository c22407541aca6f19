// The interactive page's writer in memory: the digit codec's shapes, the
// bounds of its bins and detail however many values come, and the page's
// size for files that no encoding shrinks.
#include <algorithm>
#include <cstdio>
#include <random>
#include <string>

#include <gtest/gtest.h>

#include "plot/fingerprint.h"
#include "plot/page/gatherer.h"
#include "plot/page/writer.h"
#include "plot/page/value_codec.h"

namespace {

using plot::Verdict;
using plot::page::PageGatherer;

TEST(PlotPageCodec, DigitsCountOnlyBetweenFieldsOfOneShape) {
  struct Case {
    const char* text;
    const char* previous;
    long long digits;  // -1: not the same shape
  } cases[] = {
      {"x:   1.000001", "x:   1.000000", 1000001},
      {"x:   1.000000", "x:   9.999999", 1000000},
      {" -.5000001", " -.5000000", 5000001},
      {"x:  10.00000", "x:   9.999999", -1},        // the point moved
      {"x:  5.9604645E-08", "x:  5.9604645E-07", 5960464508},
      {"x:  5.9604645E-08", "x:  5.9604645E+08", -1},  // a sign differs
      {"1.0", "1.00", -1},                            // lengths differ
      {"1234567890123456", "1234567890123450", -1},   // more than 15 digits
      {"", "", 0},
  };
  for (const Case& c : cases)
    EXPECT_EQ(plot::page::digitsIfSameShape(c.text, c.previous), c.digits) << c.text << " after " << c.previous;
}

// Value blocks of made-up lines in the layout's columns; when `scrambled`,
// every field differs from the value before.
struct BlockMaker {
  std::mt19937_64 random{27};
  std::string lines, x;

  plot::ValueBlock make(std::int64_t line, int exponent, bool scrambled) {
    auto digits = [&](int n) {
      std::string s;
      for (int i = 0; i < n; ++i) s += static_cast<char>('0' + random() % 10);
      return s;
    };
    const std::uint64_t step = static_cast<std::uint64_t>(line);
    char number[32];
    std::snprintf(number, sizeof number, "%14.6f", 1.0 + static_cast<double>(step % 1000000) * 1e-6);
    x = scrambled ? " " + digits(1) + "." + digits(12) : std::string(number);
    const std::string rest = scrambled ? digits(27) : " 1             1.192093E-07";
    lines = "x: " + x + "    " + x.substr(0, 14) + rest + "\n";
    lines += "x1:" + x + "    " + x.substr(0, 14) + (scrambled ? digits(35) : " x1 >x         x1-x =  1.192093E-07") + "\n";
    lines += "x2:" + x + "    " + x.substr(0, 14) + " x2 =x\n";
    plot::ValueBlock b;
    b.line = line;
    b.offset = static_cast<std::uint64_t>(line) * 40;
    b.endOffset = b.offset + 200;
    b.lastLine = line + 3;
    b.xText = x;
    b.exponent = exponent;
    b.verdicts[0] = Verdict::greater;
    b.verdicts[1] = step % 2 == 0 ? Verdict::equal : Verdict::greater;
    b.verdicts[2] = Verdict::notWritten;
    b.lines = lines;
    return b;
  }
};

void feed(PageGatherer& g, std::uint64_t values, bool scrambled, int ranges = 1) {
  BlockMaker maker;
  std::int64_t line = 10;
  for (int r = 0; r < ranges; ++r) {
    g.rangeStarted(line++);
    for (std::uint64_t i = 0; i < values; ++i, line += 5)
      g.valueRead(maker.make(line, static_cast<int>(i * 8 / values), scrambled));
  }
}

// However many values, the bins stay at most maxBins, each a power of two
// of values, summing to the range, and the counts stay exact.
TEST(PlotPageGatherer, BinsStayBoundedAndExact) {
  for (std::uint64_t values : {1ull, 32768ull, 32769ull, 100001ull}) {
    PageGatherer g;
    feed(g, values, false);
    const plot::page::PageRange& r = g.ranges().at(0);
    EXPECT_LE(r.bins.size(), plot::page::maxBins) << values;
    EXPECT_EQ(r.binSize & (r.binSize - 1), 0u) << values;
    std::uint64_t sum = 0, greater = 0;
    for (const plot::page::Bin& b : r.bins) {
      sum += b.values;
      greater += b.counts[3];  // x2 greater
    }
    EXPECT_EQ(sum, values);
    EXPECT_EQ(greater, (values + 1) / 2) << values;  // every other value, the first one too
    EXPECT_EQ(r.counts.of(1, Verdict::greater), (values + 1) / 2);
    EXPECT_TRUE(g.detailComplete()) << values;
    EXPECT_EQ(r.detail.values, values);
  }
}

// The detail stops at its budget, at a value, and says so; the counts and
// bins go on to the end.
TEST(PlotPageGatherer, DetailStopsAtItsBudget) {
  PageGatherer g(50000);
  feed(g, 40000, false, 2);
  ASSERT_EQ(g.ranges().size(), 2u);
  const auto& first = g.ranges()[0].detail;
  EXPECT_FALSE(g.detailComplete());
  EXPECT_GT(first.values, 1000u);
  EXPECT_LT(first.values, 40000u);
  EXPECT_LE(first.verdicts.size() + first.steps.size() + first.linesLength, 50000u);
  EXPECT_EQ(g.heldLines().size(), first.linesLength);
  EXPECT_EQ(first.chunkStarts.size(), (first.values + plot::page::valuesPerChunk - 1) / plot::page::valuesPerChunk);
  EXPECT_EQ(g.ranges()[1].detail.values, 0u);
  EXPECT_EQ(g.ranges()[1].counts.values, 40000u);
  EXPECT_EQ(g.valueCount(), 80000u);
}

// Each bin names its first and last value as fed, and where the detail
// stops the edge holds exactly the values after it up to the end of its
// bin, whichever way the bins were joined since.
TEST(PlotPageGatherer, BinsNameTheirEndsAndTheEdgeHoldsTheValuesAfterTheDetail) {
  struct Fed {
    std::string x, fraction;
    std::int64_t line;
    bool x2Equal;
  };
  for (const std::size_t budget : {30000u, 41000u, 52000u, 77000u, 90000u}) {
    PageGatherer g(budget);
    BlockMaker maker;
    std::vector<Fed> fed;
    g.rangeStarted(9);
    constexpr std::uint64_t values = 100001;
    for (std::uint64_t i = 0; i < values; ++i) {
      const plot::ValueBlock b = maker.make(10 + 5 * static_cast<std::int64_t>(i), 1, false);
      g.valueRead(b);
      fed.push_back({std::string(b.xText), std::string(plot::page::fractionText(b)), b.line,
                     b.verdicts[1] == Verdict::equal});
    }
    const plot::page::PageRange& r = g.ranges().at(0);
    ASSERT_GT(r.binSize, 2u);
    for (std::size_t k = 0; k < r.bins.size(); ++k) {
      const plot::page::Bin& b = r.bins[k];
      const std::size_t first = k * r.binSize, last = first + b.values - 1;
      ASSERT_EQ(b.firstLine, fed[first].line) << k;
      ASSERT_EQ(b.first.x.view(), fed[first].x) << k;
      ASSERT_EQ(b.first.fraction.view(), fed[first].fraction) << k;
      ASSERT_EQ(b.last.x.view(), fed[last].x) << k;
      ASSERT_EQ(b.last.fraction.view(), fed[last].fraction) << k;
    }
    const std::uint64_t stop = r.detail.values;
    ASSERT_TRUE(r.hasEdge) << budget;
    const std::uint64_t end = std::min<std::uint64_t>(values, (stop / r.binSize + 1) * r.binSize);
    EXPECT_EQ(r.edge.values, end - stop) << budget;
    EXPECT_EQ(r.edge.firstLine, fed[stop].line) << budget;
    EXPECT_EQ(r.edge.first.x.view(), fed[stop].x) << budget;
    EXPECT_EQ(r.edge.last.x.view(), fed[end - 1].x) << budget;
    std::uint64_t equal = 0;
    for (std::uint64_t i = stop; i < end; ++i) equal += fed[i].x2Equal ? 1 : 0;
    EXPECT_EQ(r.edge.counts[3 + 1], equal) << budget;  // x2 equal
    EXPECT_EQ(r.edge.counts[3 + 0], end - stop - equal) << budget;
  }
}

// A detail that holds every value, or that stops before a range begins,
// leaves no edge: the bins alone are exact there.
TEST(PlotPageGatherer, NoEdgeWhereTheDetailDoesNotStopInsideTheRange) {
  PageGatherer whole;
  feed(whole, 5000, false);
  EXPECT_FALSE(whole.ranges().at(0).hasEdge);
  PageGatherer stopped(50000);
  feed(stopped, 40000, false, 2);
  EXPECT_TRUE(stopped.ranges().at(0).hasEdge);
  EXPECT_FALSE(stopped.ranges().at(1).hasEdge);
}

TEST(PlotPageGatherer, RangesAfterTheDrawnOnesAreCountedOnly) {
  PageGatherer g;
  feed(g, 3, false, 70);
  EXPECT_EQ(g.ranges().size(), plot::maxDrawnRanges);
  EXPECT_EQ(g.rangeCount(), 70u);
  EXPECT_EQ(g.valueCount(), 210u);
}

// Values whose every field differs from the one before, each rest field a
// new text: the dictionary fills, the detail stops at its budget, and the
// page stays below 20 MB.
TEST(PlotPageWriter, PageStaysBelowTwentyMegabytesForFieldsThatNeverRepeat) {
  PageGatherer g;
  feed(g, 150000, true);
  EXPECT_FALSE(g.detailComplete());
  EXPECT_LE(g.dictionary().bytes(), plot::page::RestDictionary::maxBytes);
  plot::FileEnding ending;
  const std::string page = plot::page::writePage("scrambled.rez", g, ending);
  EXPECT_LT(page.size(), 20u * 1000 * 1000);
  EXPECT_EQ(page.rfind("<!DOCTYPE html>", 0), 0u);
  EXPECT_NE(page.find("</html>"), std::string::npos);
}

// What the page carries in its text parts cannot end its script element
// early, whatever the file's name.
TEST(PlotPageWriter, FileNameCannotCloseTheScript) {
  PageGatherer g;
  feed(g, 2, false);
  plot::FileEnding ending;
  const std::string page = plot::page::writePage("</script><b>\"x\".rez", g, ending);
  const std::size_t meta = page.find("id=\"ulpx-meta\">");
  ASSERT_NE(meta, std::string::npos);
  const std::size_t end = page.find("</script>", meta);
  const std::string json = page.substr(meta, end - meta);
  EXPECT_NE(json.find("\\u003c/script\\u003e\\u003cb\\u003e\\\"x\\\".rez"), std::string::npos) << json.substr(0, 200);
}

// The marks stay at most maxMarks over all ranges: the last count that
// fits keeps a mark a value, one more halves the range's marks.  Each mark
// is the block's own byte, line and value line's fingerprint.
TEST(PlotPageGatherer, MarksStayBoundedAndPointAtTheirBlocks) {
  struct Case {
    std::uint64_t values;
    std::uint64_t spacing, marks;
  } cases[] = {{plot::page::maxMarks, 1, plot::page::maxMarks},
               {plot::page::maxMarks + 1, 2, plot::page::maxMarks / 2 + 1},
               {3 * plot::page::maxMarks, 4, 3 * plot::page::maxMarks / 4}};
  for (const Case& c : cases) {
    PageGatherer g(0);
    feed(g, c.values, false);
    const plot::page::PageRange& r = g.ranges().at(0);
    EXPECT_EQ(r.markSpacing, c.spacing) << c.values;
    ASSERT_EQ(r.marks.size(), c.marks) << c.values;
    BlockMaker maker;
    std::size_t wrong = 0;
    for (std::size_t m = 0; m < r.marks.size(); ++m) {
      const std::int64_t line = 11 + 5 * static_cast<std::int64_t>(m * r.markSpacing);
      const plot::ValueBlock b = maker.make(line, 0, false);
      const std::string_view valueLine = b.lines.substr(0, b.lines.find('\n'));
      const plot::page::Mark& mark = r.marks[m];
      if (mark.line != line || mark.offset != b.offset || mark.fingerprint != plot::fingerprint(valueLine)) ++wrong;
    }
    EXPECT_EQ(wrong, 0u) << c.values;
    EXPECT_EQ(r.endOffset, static_cast<std::uint64_t>(11 + 5 * (c.values - 1)) * 40 + 200);
  }
}

// Two ranges share the marks: the one with more gives up half.
TEST(PlotPageGatherer, MarksAreSharedBetweenRanges) {
  PageGatherer g(0);
  feed(g, plot::page::maxMarks / 2 + 1, false, 2);
  EXPECT_EQ(g.ranges()[0].markSpacing, 2u);
  EXPECT_EQ(g.ranges()[1].markSpacing, 1u);
  EXPECT_LE(g.ranges()[0].marks.size() + g.ranges()[1].marks.size(), plot::page::maxMarks);
}

// The page streamed as the lines are made is the page written at the end.
TEST(PlotPageWriter, StreamedPageIsThePageWrittenWhole) {
  std::string streamed;
  std::size_t pieces = 0;
  plot::page::PageStream stream([&](std::string_view piece) {
    streamed += piece;
    ++pieces;
  });
  PageGatherer withSink(plot::page::detailBudget, &stream), held;
  feed(withSink, 200000, true);
  feed(held, 200000, true);
  plot::FileEnding ending;
  ending.bytes = 12345;
  stream.finish("s.rez", withSink, ending);
  EXPECT_EQ(streamed, plot::page::writePage("s.rez", held, ending));
  EXPECT_GT(pieces, 5u);  // written as it came, not at the end
}

// Every bound at once: full bins, the whole detail, a full dictionary and
// the most marks; the page stays below 20 MB.
TEST(PlotPageWriter, PageWithEveryBoundFullStaysBelowTwentyMegabytes) {
  PageGatherer g;
  feed(g, 2 * plot::page::maxMarks + 1, true);
  EXPECT_GT(g.ranges()[0].marks.size(), plot::page::maxMarks / 2);
  EXPECT_FALSE(g.detailComplete());
  plot::FileEnding ending;
  ending.bytes = 1ull << 40;
  const std::string page = plot::page::writePage("scrambled.rez", g, ending);
  EXPECT_LT(page.size(), 20u * 1000 * 1000);
}

// Marks go into the page only for a range with values past the detail: the
// range that keeps every value's lines never reads the file.
TEST(PlotPageWriter, MarksOnlyWhereTheDetailEnds) {
  for (const std::size_t budget : {plot::page::detailBudget, std::size_t{2000}}) {
    PageGatherer g(budget);
    feed(g, 1000, false);
    plot::FileEnding ending;
    const std::string page = plot::page::writePage("m.rez", g, ending);
    const bool complete = g.ranges()[0].detail.values == 1000;
    EXPECT_EQ(complete, budget == plot::page::detailBudget);
    EXPECT_EQ(page.find("\"markCount\":0,") != std::string::npos, complete) << budget;
    EXPECT_EQ(page.find("\"markCount\":1000,") != std::string::npos, !complete) << budget;
  }
}

}  // namespace
