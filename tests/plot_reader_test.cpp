// The picture program's reader and collector, in memory: the golden files
// read value for value, every cut of them, files that are not results
// files, and ranges too large or too many to keep whole.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "plot/collector.h"
#include "plot/columns.h"
#include "plot/fingerprint.h"
#include "plot/picture_geometry.h"
#include "plot/results_reader.h"
#include "plot/summary.h"
#include "plot/svg_picture.h"
#include "plot/svg_writer.h"
#include "tests/support/results_facts.h"
#include "tests/support/synthetic_results.h"
#include "tests/support/test_files.h"

namespace {

using plot::FileEnding;
using plot::ReadFailure;
using plot::Verdict;

const char* const goldenNames[] = {"example1.rez", "example2.rez", "example3.rez"};

std::string golden(const std::string& name) {
  return testfiles::readFile(std::string(ULPX_SOURCE_DIR) + "/tests/golden/" + name);
}

char relationOf(Verdict v) {
  switch (v) {
    case Verdict::greater: return '>';
    case Verdict::equal: return '=';
    case Verdict::less: return '<';
    case Verdict::notWritten: break;
  }
  return '-';
}

// Keeps what the reader hands on.
struct Recorded final : plot::ResultsSink {
  struct Value {
    int range;
    std::string x, lines;
    facts::Verdicts verdicts;
    int exponent;
    bool ulpIsZero;
  };
  int ranges = 0;
  std::vector<Value> values;
  void rangeStarted(std::int64_t) override { ++ranges; }
  void valueRead(const plot::ValueBlock& b) override {
    values.push_back({ranges - 1, std::string(b.xText), std::string(b.lines),
                      {relationOf(b.verdicts[0]), relationOf(b.verdicts[1]), relationOf(b.verdicts[2])},
                      b.exponent, b.ulpIsZero});
  }
};

struct ReadOutcome {
  bool ok = false;
  Recorded recorded;
  FileEnding ending;
  ReadFailure failure;
};

ReadOutcome readText(std::string_view text) {
  ReadOutcome o;
  o.ok = plot::readResultsText(text, o.recorded, o.ending, o.failure);
  return o;
}

TEST(PlotReader, GoldenFilesGiveEachValueWithItsVerdicts) {
  for (const char* name : goldenNames) {
    const std::string text = golden(name);
    const facts::Results expected = facts::read(text);
    const ReadOutcome o = readText(text);
    ASSERT_TRUE(o.ok) << name << ": " << o.failure.message;
    EXPECT_EQ(o.ending.kind, FileEnding::closed) << name;
    EXPECT_EQ(o.recorded.ranges, expected.ranges) << name;
    ASSERT_EQ(o.recorded.values.size(), expected.values.size()) << name;
    for (std::size_t i = 0; i < expected.values.size(); ++i) {
      EXPECT_EQ(o.recorded.values[i].x, expected.values[i].x) << name << " value " << i;
      EXPECT_EQ(o.recorded.values[i].verdicts, expected.values[i].verdicts) << name << " value " << i;
      EXPECT_EQ(o.recorded.values[i].range, expected.values[i].range) << name << " value " << i;
    }
  }
}

// The exponent and the ULP's zero come from their columns, the block's
// lines are the value line and its probe lines without the blank lines.
TEST(PlotReader, ExponentUlpAndLinesOfABlock) {
  const ReadOutcome two = readText(golden("example2.rez"));
  ASSERT_TRUE(two.ok);
  ASSERT_EQ(two.recorded.values.size(), 4u);
  const int exponents[] = {1, 0, 0, 0};
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(two.recorded.values[i].exponent, exponents[i]) << i;
    EXPECT_FALSE(two.recorded.values[i].ulpIsZero) << i;
  }
  EXPECT_EQ(two.recorded.values[0].lines,
            "x:  -1.000000        -.5000000      1             1.192093E-07\n"
            "x1:-0.9999999        -.9999999      x1 >x         x1-x =  1.192093E-07\n"
            "x2:-0.9999999        -.9999999      x2 >x         x2-x =  5.960464E-08\n"
            "x3: -1.000000        -.5000000      x3 =x\n");
  const ReadOutcome three = readText(golden("example3.rez"));
  ASSERT_TRUE(three.ok);
  ASSERT_EQ(three.recorded.values.size(), 1u);
  EXPECT_EQ(three.recorded.values[0].exponent, -132);
  EXPECT_TRUE(three.recorded.values[0].ulpIsZero);
}

// What the file's end looks like when a prefix of `text` of `length` bytes
// is all there is.
FileEnding::Kind expectedEnding(std::string_view text, std::size_t length,
                                const facts::Results& whole) {
  const std::string_view prefix = text.substr(0, length);
  if (prefix.back() != '\n') return FileEnding::cutShort;
  if (length == text.size()) return FileEnding::closed;
  const std::string separator(71, '-');
  if (prefix.size() >= 73 && prefix.substr(prefix.size() - 73, 71) == separator)
    return FileEnding::closed;  // a separator as the last line closes the file
  for (const facts::Value& v : whole.values)
    if (v.blockEnd == length) return FileEnding::stopped;
  for (std::size_t end : whole.rangeStartEnds)
    if (end == length) return FileEnding::stopped;
  return FileEnding::cutShort;
}

// A file cut after any of its bytes is drawn up to its last whole block,
// and its end is told apart: cut in a line, after a line, or at a place
// where a run stopped by a zero range end also ends.
TEST(PlotReader, EveryCutOfAGoldenFileKeepsTheWholeBlocksBeforeIt) {
  for (const char* name : goldenNames) {
    const std::string text = golden(name);
    const facts::Results whole = facts::read(text);
    const std::size_t preambleEnd = text.find("]\r\n") + 3;
    for (std::size_t length = 1; length <= text.size(); ++length) {
      const std::string_view prefix = std::string_view(text).substr(0, length);
      const ReadOutcome o = readText(prefix);
      ASSERT_TRUE(o.ok) << name << " cut at " << length << ": " << o.failure.message;
      std::size_t wholeBlocks = 0;
      for (const facts::Value& v : whole.values) wholeBlocks += v.blockEnd <= length;
      EXPECT_EQ(o.recorded.values.size(), wholeBlocks) << name << " cut at " << length;
      FileEnding::Kind kind = expectedEnding(text, length, whole);
      if (length == preambleEnd) kind = FileEnding::stopped;
      EXPECT_EQ(o.ending.kind, kind) << name << " cut at " << length;
      std::size_t lines = 0;
      for (char c : prefix) lines += c == '\n';
      const bool cutInLine = prefix.back() != '\n';
      EXPECT_EQ(o.ending.lastLineCut, cutInLine) << name << " cut at " << length;
      EXPECT_EQ(o.ending.lastLine, static_cast<std::int64_t>(lines + (cutInLine ? 1 : 0)))
          << name << " cut at " << length;
    }
  }
}

// `text` with line `number` (from 1) replaced by `line` (or removed when
// `line` is null).
std::string withLine(std::string text, int number, const char* line) {
  std::size_t start = 0;
  for (int i = 1; i < number; ++i) start = text.find("\r\n", start) + 2;
  const std::size_t end = text.find("\r\n", start) + 2;
  text.replace(start, end - start, line == nullptr ? "" : std::string(line) + "\r\n");
  return text;
}

TEST(PlotReader, NotAResultsFileIsToldWithItsLine) {
  const std::string one = golden("example1.rez");
  const std::string two = golden("example2.rez");
  struct Row {
    const char* what;
    std::string text;
    std::int64_t line;
  };
  const Row rows[] = {
      {"an empty file", "", 1},
      {"another text", "hello\r\nworld\r\n", 1},
      {"bytes of a binary file", std::string("\x7f" "ELF\x02\x01\x01\0\0\0", 10), 1},
      {"a model line changed", withLine(one, 2, " exponent =exponent(x)"), 2},
      {"a cut line that is not the model line", "Model", 1},
      {"a value line of another letter",
       withLine(one, 14, "y:   1.000000        0.5000000      1             1.192093E-07"), 14},
      {"a value line with words in its exponent",
       withLine(one, 14, "x:   1.000000        0.5000000      one           1.192093E-07"), 14},
      {"a value line one column short",
       withLine(one, 14, "x:   1.000000        0.5000000      1             1.192093E-0"), 14},
      {"an unknown relation",
       withLine(one, 16, "x1:  1.000000        0.5000001      x1 ?x         x1-x =  1.192093E-07"), 16},
      {"the probes in the wrong order",
       withLine(one, 16, "x2:  1.000000        0.5000000      x2 =x"), 16},
      {"no blank line before the probes", withLine(one, 15, nullptr), 15},
      {"x3 less than x", withLine(two, 19, "x3: -1.000000        -.5000000     x3 <x;\tx3-x = -0.0000000E+00"), 19},
      {"changed column heads", withLine(one, 12, "      x              fraction(x)"), 12},
      {"a line after the closing line", one + "more\r\n", 31},
      {"a line far too long", withLine(one, 13, std::string(300, 'x').c_str()), 13},
      {"no range start after the model", withLine(one, 10, "x"), 10},
  };
  for (const Row& row : rows) {
    const ReadOutcome o = readText(row.text);
    EXPECT_FALSE(o.ok) << row.what;
    EXPECT_EQ(o.failure.line, row.line) << row.what << ": " << o.failure.message;
    EXPECT_NE(o.failure.message.find("not a results file"), std::string::npos) << row.what;
  }
}

// Lines ended by LF alone (a file whose line ends were converted) read the
// same as with CR LF.
TEST(PlotReader, LineFeedEndsReadLikeCrLf) {
  std::string text = golden("example2.rez");
  std::string converted;
  for (char c : text)
    if (c != '\r') converted += c;
  const ReadOutcome a = readText(text), b = readText(converted);
  ASSERT_TRUE(a.ok && b.ok) << b.failure.message;
  ASSERT_EQ(a.recorded.values.size(), b.recorded.values.size());
  for (std::size_t i = 0; i < a.recorded.values.size(); ++i)
    EXPECT_EQ(a.recorded.values[i].verdicts, b.recorded.values[i].verdicts);
}

std::string syntheticFile(int ranges, int values) { return synthetic::text(ranges, values); }
std::string emptyRangesFile(int ranges) { return synthetic::text(ranges, 0); }

plot::Collector collect(const std::string& text, FileEnding& ending) {
  plot::Collector c;
  ReadFailure failure;
  EXPECT_TRUE(plot::readResultsText(text, c, ending, failure)) << failure.line << ": " << failure.message;
  c.finish();
  return c;
}

// Line `number` (from 1) of a text with CR LF line ends, without its end.
std::string lineOf(const std::string& text, std::int64_t number) {
  std::size_t at = 0;
  for (std::int64_t n = 1; n < number; ++n) at = text.find('\n', at) + 1;
  return text.substr(at, text.find("\r\n", at) - at);
}

std::size_t columnsOf(const plot::Collector& c) {
  std::size_t n = 0;
  for (const plot::RangeRecord& r : c.ranges()) n += r.columns.size();
  return n;
}

// A range keeps its values in at most 2048 columns of a power of two values
// each, and the lines of its first 2048 values; the counts stay exact.
TEST(PlotCollector, LargeRangesAreKeptInBoundedColumns) {
  for (int values : {1, 2, 2047, 2048, 2049, 5000, 20001}) {
    FileEnding ending;
    const std::string text = syntheticFile(1, values);
    const plot::Collector c = collect(text, ending);
    ASSERT_EQ(c.ranges().size(), 1u) << values;
    const plot::RangeRecord& r = c.ranges()[0];
    const facts::Results expected = facts::read(text);
    ASSERT_EQ(expected.values.size(), static_cast<std::size_t>(values));
    EXPECT_EQ(r.counts.values, static_cast<std::uint64_t>(values));
    for (int p = 0; p < plot::probeCount; ++p)
      for (Verdict v : {Verdict::greater, Verdict::equal, Verdict::less})
        EXPECT_EQ(r.counts.of(p, v), facts::count(expected, 0, p, relationOf(v))) << values << " x" << p + 1;
    EXPECT_LE(r.columns.size(), plot::maxColumns) << values;
    const std::uint64_t per = r.valuesPerColumn;
    EXPECT_EQ(per & (per - 1), 0u) << values;
    EXPECT_EQ(r.columns.size(), (static_cast<std::uint64_t>(values) + per - 1) / per) << values;
    std::uint64_t sum = 0;
    for (const plot::Column& col : r.columns) sum += col.counts.values;
    EXPECT_EQ(sum, static_cast<std::uint64_t>(values));
    EXPECT_EQ(r.hasValueLines(), values <= 2048) << values;
    ASSERT_EQ(r.valuesWithLines(), std::min<std::size_t>(values, plot::valueLinePool)) << values;
    const std::size_t last = r.valuesWithLines() - 1;
    EXPECT_EQ(r.linesOfValue(last).substr(0, 3), "x: ");
    // The value's line number leads to its value line.
    EXPECT_EQ(lineOf(text, r.valueLineNumbers[last]) + "\n",
              std::string(r.linesOfValue(last).substr(0, r.linesOfValue(last).find('\n') + 1)))
        << values;
    if (per > 1) {
      // Columns of an even count hold as many equal as greater x2.
      const plot::Column& first = r.columns.front();
      EXPECT_EQ(first.counts.of(1, Verdict::equal), first.counts.of(1, Verdict::greater));
      EXPECT_EQ(first.counts.values, per);
    }
  }
}

// The columns and the values' lines are the picture's, not each range's:
// many large ranges share them, the first values read keep their lines.
TEST(PlotCollector, ManyLargeRangesShareOneBudget) {
  FileEnding ending;
  const plot::Collector c = collect(syntheticFile(64, 600), ending);
  ASSERT_EQ(c.ranges().size(), 64u);
  EXPECT_LE(columnsOf(c), plot::columnPool);
  std::size_t withLines = 0;
  for (const plot::RangeRecord& r : c.ranges()) {
    EXPECT_EQ(r.counts.values, 600u);
    std::uint64_t sum = 0;
    for (const plot::Column& col : r.columns) sum += col.counts.values;
    EXPECT_EQ(sum, 600u);
    withLines += r.valuesWithLines();
  }
  EXPECT_EQ(withLines, plot::valueLinePool);
  EXPECT_EQ(c.ranges()[0].valuesWithLines(), 600u);
  EXPECT_EQ(c.ranges()[3].valuesWithLines(), plot::valueLinePool - 3 * 600);
  EXPECT_EQ(c.ranges()[4].valuesWithLines(), 0u);
}

// Every range is counted and told to the listener in order; only the first
// 64 are kept and drawn.
TEST(PlotCollector, RangesAfterTheDrawnOnesAreCountedNotKept) {
  for (int ranges : {70, 100000}) {
    FileEnding ending;
    std::vector<std::uint64_t> told;
    std::uint64_t valuesTold = 0;
    plot::Collector c([&](std::uint64_t number, const plot::RangeRecord& r) {
      told.push_back(number);
      valuesTold += r.counts.values;
    });
    ReadFailure failure;
    const std::string text = ranges == 70 ? syntheticFile(ranges, 3) : emptyRangesFile(ranges);
    ASSERT_TRUE(plot::readResultsText(text, c, ending, failure)) << failure.line << ": " << failure.message;
    c.finish();
    ASSERT_EQ(c.ranges().size(), plot::maxDrawnRanges);
    EXPECT_EQ(c.rangeCount(), static_cast<std::uint64_t>(ranges));
    ASSERT_EQ(told.size(), static_cast<std::size_t>(ranges));
    EXPECT_EQ(told.back(), static_cast<std::uint64_t>(ranges));
    EXPECT_EQ(valuesTold, c.valueCount());
    const std::string picture = plot::drawPicture("many.rez", c, ending);
    EXPECT_NE(picture.find("Ranges 65 to " + std::to_string(ranges) + " are not drawn"), std::string::npos);
    EXPECT_EQ(picture.find("Range 65:"), std::string::npos);
    EXPECT_NE(picture.find("Range 64:"), std::string::npos);
  }
}

// Ranges whose count was not positive hold only their start line.
TEST(PlotCollector, EmptyRangesAreRangesWithoutValues) {
  const std::string one = golden("example1.rez");
  const std::size_t preambleEnd = one.find("]\r\n") + 3;
  std::string text = one.substr(0, preambleEnd) + " \r\n \r\n" + one.substr(preambleEnd);
  FileEnding ending;
  const plot::Collector c = collect(text, ending);
  ASSERT_EQ(c.ranges().size(), 3u);
  EXPECT_EQ(c.ranges()[0].counts.values, 0u);
  EXPECT_EQ(c.ranges()[1].counts.values, 0u);
  EXPECT_EQ(c.ranges()[2].counts.values, 3u);
  const std::string summary = plot::summaryText(c.ranges());
  EXPECT_EQ(summary.substr(0, summary.find("range 3")),
            "range 1: 0 values, from line 10\nrange 2: 0 values, from line 11\n");
}

// The columns a panel shows never pass their limit: the strips' columns,
// and the share hover boxes after the values' own, at the finest detail and
// at each coarser one.  At the finest, a count that is a multiple of the
// limit fills it and one value more halves the columns again (1240 values
// in 620 columns of two, 1241 in 311 of four); the values drawn one by one
// stop where they would be narrower than their least width.
TEST(PlotColumns, NeverMoreThanTheirLimitOnEitherSideOfAMultiple) {
  constexpr std::size_t limit = plot::geometry::maxShownColumns;
  const std::size_t oneByOne = plot::PanelDetail::finest().mostValueCells;
  struct Row {
    std::size_t values;
    std::size_t cells;          // strip columns at the finest detail
    std::size_t shareHovers;    // hover boxes of many values at the finest detail
    bool oneValueEach;          // the strips draw each value on its own
  };
  // Past 2048 values a range keeps columns of two values; the first 2048
  // values have their own hover boxes, and the columns after them get share
  // boxes up to the limit.
  constexpr std::size_t withLines = plot::valueLinePool;
  const Row rows[] = {
      {oneByOne, oneByOne, 0, true},
      {oneByOne + 1, oneByOne + 1, 0, false},
      {limit, limit, 0, false},
      {limit + 1, (limit + 2) / 2, 0, false},
      {2 * limit, limit, 0, false},
      {2 * limit + 1, (2 * limit + 4) / 4, 0, false},
      {withLines + 2 * limit, (withLines + 2 * limit + 7) / 8, limit, false},
      {withLines + 2 * limit + 1, (withLines + 2 * limit + 8) / 8, (limit + 2) / 2, false},
  };
  for (const Row& row : rows) {
    FileEnding ending;
    const plot::Collector c = collect(syntheticFile(1, static_cast<int>(row.values)), ending);
    ASSERT_EQ(c.ranges().size(), 1u);
    const plot::RangeRecord& range = c.ranges()[0];
    const plot::PanelDetail finest = plot::PanelDetail::finest();
    EXPECT_EQ(plot::cellColumns(range, finest).columns.size(), row.cells) << row.values;
    EXPECT_EQ(plot::cellColumns(range, finest).oneValueEach, row.oneValueEach) << row.values;
    const plot::ShownColumns finestHovers = plot::hoverColumns(range, finest);
    EXPECT_EQ(finestHovers.columns.size() - finestHovers.valueBoxes, row.shareHovers) << row.values;
    for (plot::PanelDetail detail = finest;; detail = detail.coarser()) {
      const std::string what = std::to_string(row.values) + " values, at most " +
                               std::to_string(detail.mostShareColumns) + " columns";
      const plot::ShownColumns cells = plot::cellColumns(range, detail);
      EXPECT_LE(cells.columns.size(), cells.oneValueEach ? detail.mostValueCells : detail.mostShareColumns) << what;
      const plot::ShownColumns hovers = plot::hoverColumns(range, detail);
      EXPECT_LE(hovers.valueBoxes, detail.mostValueBoxes) << what;
      EXPECT_LE(hovers.columns.size() - hovers.valueBoxes, detail.mostShareColumns) << what;
      for (const plot::ShownColumns* shown : {&cells, &hovers}) {
        std::uint64_t sum = 0;
        for (const plot::Column& column : shown->columns) sum += column.counts.values;
        EXPECT_EQ(sum, row.values) << what;
      }
      if (detail.isCoarsest()) break;
    }
  }
}

std::size_t pictureSize(int ranges, int values) {
  FileEnding ending;
  const plot::Collector c = collect(syntheticFile(ranges, values), ending);
  return plot::drawPicture("size.rez", c, ending).size();
}

// The picture stays under 2 MB however many ranges and values the file
// has, and grows without a jump where a range passes the values whose
// lines are kept.
TEST(PlotPicture, SizeIsBoundedAndGrowsWithoutAJump) {
  struct Row {
    int ranges, values;
  };
  for (const Row& row : {Row{64, 2048}, Row{64, 300}, Row{8, 5000}, Row{1, 2048}, Row{1, 20001}}) {
    EXPECT_LT(pictureSize(row.ranges, row.values), 2000000u) << row.ranges << " x " << row.values;
  }
  const std::size_t at = pictureSize(1, 2048), past = pictureSize(1, 2049);
  EXPECT_GT(static_cast<double>(past), 0.9 * static_cast<double>(at)) << at << " then " << past;
  EXPECT_LT(static_cast<double>(past), 1.1 * static_cast<double>(at)) << at << " then " << past;
}

TEST(PlotSvgText, EscapesWhatXmlCannotHoldAsIs) {
  struct Row {
    std::string in, out;
  };
  const Row rows[] = {
      {"a<b>&\"c\"", "a&lt;b&gt;&amp;&quot;c&quot;"},
      {"x1 <x;\tx1-x =", "x1 &lt;x;&#9;x1-x ="},
      {"line\nnext", "line\nnext"},
      {std::string("nul\0bell\x07", 9), "nul?bell?"},
      {"r\xC3\xA9sultats", "r\xC3\xA9sultats"},            // UTF-8 kept
      {"latin1 \xE9t\xE9", "latin1 ?t?"},                  // not UTF-8
      {"\xC0\xAF overlong", "?? overlong"},
      {"\xED\xA0\x80 surrogate", "??? surrogate"},
      {"cut \xE2\x82", "cut ??"},
  };
  for (const Row& row : rows) {
    std::string out;
    plot::appendEscaped(out, row.in);
    EXPECT_EQ(out, row.out) << row.in;
  }
}

TEST(PlotSvgText, NumbersAreShortAndExact) {
  struct Row {
    double in;
    const char* out;
  };
  const Row rows[] = {{0, "0"}, {-0.0, "0"}, {1, "1"}, {2.5, "2.5"}, {1.005, "1"}, {1.006, "1.01"},
                      {-3.25, "-3.25"}, {620.0 / 3, "206.67"}, {1080, "1080"}, {-0.001, "0"}};
  for (const Row& row : rows) {
    std::string out;
    plot::appendNumber(out, row.in);
    EXPECT_EQ(out, row.out) << row.in;
  }
}

// Where each block lies in the file, read from the disk in chunks (the
// file is larger than one) and from memory alike: its value line starts at
// `offset`, its last line ends just before `endOffset`, and the size and
// the head's fingerprint are the file's.
TEST(PlotReader, BlocksKnowTheirBytesInTheFile) {
  const std::string text = synthetic::text(2, 12000);
  ASSERT_GT(text.size(), std::size_t{3} << 20);
  testfiles::TempDir dir;
  testfiles::writeFile(dir / "big.rez", text);
  struct Places final : plot::ResultsSink {
    std::vector<plot::ValueBlock> blocks;
    std::vector<std::string> lines;
    void rangeStarted(std::int64_t) override {}
    void valueRead(const plot::ValueBlock& b) override {
      blocks.push_back(b);
      lines.emplace_back(b.lines);
    }
  };
  for (const bool fromDisk : {true, false}) {
    Places places;
    FileEnding ending;
    ReadFailure failure;
    ASSERT_TRUE(fromDisk ? plot::readResultsFile(dir / "big.rez", places, ending, failure)
                         : plot::readResultsText(text, places, ending, failure));
    EXPECT_EQ(ending.bytes, text.size());
    EXPECT_EQ(ending.headFingerprint, plot::fingerprint(std::string_view(text).substr(0, plot::fingerprintHeadBytes)));
    ASSERT_EQ(places.blocks.size(), 24000u);
    std::size_t wrong = 0;
    for (std::size_t i = 0; i < places.blocks.size(); ++i) {
      const plot::ValueBlock& b = places.blocks[i];
      std::string inFile = text.substr(b.offset, b.endOffset - b.offset);
      const bool endsAtLineEnd = inFile.size() >= 2 && inFile.substr(inFile.size() - 2) == "\r\n";
      std::string own;  // the block's lines without line ends and blank lines
      for (std::size_t at = 0; at < inFile.size();) {
        const std::size_t end = inFile.find("\r\n", at);
        const std::string line = inFile.substr(at, end - at);
        if (line.size() > 1) own += line + "\n";
        at = end + 2;
      }
      if (!endsAtLineEnd || own != places.lines[i]) ++wrong;
    }
    EXPECT_EQ(wrong, 0u) << (fromDisk ? "from the disk" : "from memory");
  }
}

// The fingerprint is 32-bit FNV-1a, which the page's script computes too.
TEST(PlotReader, FingerprintIsFnv1a) {
  EXPECT_EQ(plot::fingerprint(""), 2166136261u);
  EXPECT_EQ(plot::fingerprint("a"), 0xe40c292cu);
  EXPECT_EQ(plot::fingerprint("foobar"), 0xbf9cf968u);
}

}  // namespace
