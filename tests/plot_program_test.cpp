// The picture program run as a user runs it: the golden files and fresh
// results files drawn, checked by an XML parser and by looking at the
// rendered pixels; the summary and legend against the files' own counts;
// files cut short, files that are not results files, and the output
// written whole or not at all.
#include <iconv.h>
#include <unistd.h>

#include <sys/resource.h>

#include <algorithm>
#include <fstream>
#include <cstdlib>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/support/program_harness.h"
#include "tests/support/results_facts.h"
#include "tests/support/sanitizers.h"
#include "tests/support/synthetic_results.h"

namespace {

using program::RunOptions;
using program::RunResult;
using testfiles::TempDir;

const char* const goldenNames[] = {"example1.rez", "example2.rez", "example3.rez"};

int status(const RunResult& r) { return r.exited ? r.exitCode : -1; }

RunResult runPlot(const TempDir& dir, std::vector<std::string> arguments) {
  RunOptions options;
  options.program = ULPX_PLOT_PROGRAM;
  options.arguments = std::move(arguments);
  return program::runProgram(dir.path(), "", options);
}

// The results file that ulpexplore writes for the dialogue `input`.
std::string explore(const TempDir& dir, const std::string& name, const std::string& ranges) {
  const RunResult r = program::runProgram(dir.path(), name + "\n" + ranges + "n\n");
  EXPECT_EQ(status(r), 0) << r.err;
  return testfiles::readFile(dir / (name + ".rez"));
}

// A tool of this machine by its name on PATH, empty when there is none.
std::string toolPath(const std::string& name) {
  const char* path = std::getenv("PATH");
  std::string dirs = path != nullptr ? path : "/usr/bin:/bin";
  for (std::size_t at = 0; at <= dirs.size();) {
    const std::size_t colon = std::min(dirs.find(':', at), dirs.size());
    const std::string candidate = dirs.substr(at, colon - at) + "/" + name;
    if (access(candidate.c_str(), X_OK) == 0) return candidate;
    at = colon + 1;
  }
  return {};
}

// CI installs the tools these tests look with; elsewhere a missing one
// skips the test and says which package brings it.
#define REQUIRE_TOOL(variable, name, package)                                    \
  const std::string variable = toolPath(name);                                   \
  if (variable.empty()) {                                                        \
    if (std::getenv("CI") != nullptr) FAIL() << name " is missing (" package ")"; \
    GTEST_SKIP() << name " is not installed (Debian package " package ")";        \
  }

#define REQUIRE_LOOKING_TOOLS()                        \
  REQUIRE_TOOL(xmllint, "xmllint", "libxml2-utils")    \
  REQUIRE_TOOL(rsvg, "rsvg-convert", "librsvg2-bin")   \
  REQUIRE_TOOL(pngtopnm, "pngtopnm", "netpbm")

RunResult runTool(const TempDir& dir, const std::string& tool, std::vector<std::string> arguments) {
  RunOptions options;
  options.program = tool;
  options.hostTool = true;
  options.arguments = std::move(arguments);
  options.timeoutSeconds = 60;
  return program::runProgram(dir.path(), "", options);
}

// ---- Looking at the picture --------------------------------------------

struct Rgb {
  int r, g, b;
};

struct Image {
  int width = 0, height = 0;
  std::string pixels;  // RGB bytes, row by row
  Rgb at(double x, double y) const {
    const int xi = static_cast<int>(x), yi = static_cast<int>(y);
    const std::size_t i = (static_cast<std::size_t>(yi) * width + xi) * 3;
    return {static_cast<unsigned char>(pixels[i]), static_cast<unsigned char>(pixels[i + 1]),
            static_cast<unsigned char>(pixels[i + 2])};
  }
};

// Parses a binary PPM (P6, maximum 255) as pngtopnm writes it.
Image parsePpm(const std::string& ppm) {
  Image image;
  std::size_t at = 0;
  auto token = [&]() {
    while (at < ppm.size() && std::isspace(static_cast<unsigned char>(ppm[at]))) ++at;
    const std::size_t start = at;
    while (at < ppm.size() && !std::isspace(static_cast<unsigned char>(ppm[at]))) ++at;
    return ppm.substr(start, at - start);
  };
  if (token() != "P6") return image;
  image.width = std::stoi(token());
  image.height = std::stoi(token());
  if (token() != "255") return Image{};
  ++at;  // the one whitespace before the pixels
  image.pixels = ppm.substr(at);
  if (image.pixels.size() != static_cast<std::size_t>(image.width) * image.height * 3) return Image{};
  return image;
}

// Renders `svg` (a file in `dir`) with rsvg-convert and reads its pixels.
Image render(const TempDir& dir, const std::string& svg, const std::string& rsvg,
             const std::string& pngtopnm) {
  const RunResult png = runTool(dir, rsvg, {svg, "-o", svg + ".png"});
  EXPECT_EQ(status(png), 0) << png.err;
  const RunResult ppm = runTool(dir, pngtopnm, {svg + ".png"});
  EXPECT_EQ(status(ppm), 0) << ppm.err;
  return parsePpm(ppm.out);
}

// XML text with its five escapes (the ones the picture writes) undone.
std::string unescaped(std::string text) {
  const std::pair<const char*, const char*> escapes[] = {
      {"&lt;", "<"}, {"&gt;", ">"}, {"&quot;", "\""}, {"&#9;", "\t"}, {"&amp;", "&"}};
  for (const auto& [from, to] : escapes)
    for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + 1))
      text.replace(at, std::string_view(from).size(), to);
  return text;
}

struct Box {
  double x, y, width, height;
  std::string title;
};

// The value of attribute `name` in the element text `tag`, 0 without it.
double attribute(std::string_view tag, const std::string& name) {
  const std::size_t at = tag.find(" " + name + "=\"");
  if (at == std::string_view::npos) return 0;
  return std::stod(std::string(tag.substr(at + name.size() + 3)));
}

// The rectangles of class `cls` in document order, with their hover text.
std::vector<Box> boxes(const std::string& svg, const std::string& cls) {
  std::vector<Box> found;
  const std::string start = "<rect class=\"" + cls + "\"";
  for (std::size_t at = svg.find(start); at != std::string::npos; at = svg.find(start, at + 1)) {
    const std::size_t end = svg.find('>', at);
    const std::string_view tag = std::string_view(svg).substr(at, end - at);
    Box b{attribute(tag, "x"), attribute(tag, "y"), attribute(tag, "width"), attribute(tag, "height"), {}};
    const std::string title = "><title>";
    if (svg.compare(end, title.size(), title) == 0) {
      const std::size_t from = end + title.size();
      b.title = unescaped(svg.substr(from, svg.find("</title>", from) - from));
    }
    found.push_back(b);
  }
  return found;
}

// The strips of one panel: the staircase and the three probe rows.
struct Panel {
  Box staircase;
  Box rows[3];
};

std::vector<Panel> panels(const std::string& svg) {
  std::vector<Box> frames;
  for (const Box& b : boxes(svg, "frame"))
    if (b.width > 100) frames.push_back(b);
  std::vector<Panel> found;
  for (std::size_t i = 0; i + 4 <= frames.size(); i += 4)
    found.push_back({frames[i], {frames[i + 1], frames[i + 2], frames[i + 3]}});
  EXPECT_EQ(frames.size() % 4, 0u);
  return found;
}

bool near(Rgb a, Rgb b) {
  return std::abs(a.r - b.r) <= 8 && std::abs(a.g - b.g) <= 8 && std::abs(a.b - b.b) <= 8;
}

// The colour key: dark blue, amber, vermilion; "not written" is a light
// grey-and-white hatch, any pixel of which is a light neutral.
bool showsVerdict(Rgb p, char relation) {
  switch (relation) {
    case '>': return near(p, {0x17, 0x3a, 0x7a});
    case '=': return near(p, {0xf2, 0xc3, 0x00});
    case '<': return near(p, {0xe0, 0x64, 0x0a});
    default: break;
  }
  return std::abs(p.r - p.g) < 10 && std::abs(p.g - p.b) < 10 && p.r >= 120;
}

std::string describe(Rgb p) {
  return "rgb(" + std::to_string(p.r) + "," + std::to_string(p.g) + "," + std::to_string(p.b) + ")";
}

// Each value's column (its hover box) shows its verdicts in the three rows,
// and the staircase line passes over it.
void expectValuesShown(const Image& image, const std::string& svg, const facts::Results& expected,
                       const std::string& what) {
  const std::vector<Panel> drawn = panels(svg);
  const std::vector<Box> hovers = boxes(svg, "h");
  ASSERT_EQ(hovers.size(), expected.values.size()) << what;
  ASSERT_GT(image.width, 0) << what;
  // Ranges without values have no panel.
  std::vector<int> panelOfRange(expected.ranges, -1);
  int panelsSoFar = 0;
  for (int range = 0; range < expected.ranges; ++range)
    if (facts::valuesIn(expected, range) > 0) panelOfRange[range] = panelsSoFar++;
  ASSERT_EQ(drawn.size(), static_cast<std::size_t>(panelsSoFar)) << what;
  for (std::size_t i = 0; i < hovers.size(); ++i) {
    const facts::Value& v = expected.values[i];
    const Panel& panel = drawn.at(panelOfRange[v.range]);
    const double x = hovers[i].x + hovers[i].width / 2;
    for (int p = 0; p < 3; ++p) {
      const Box& row = panel.rows[p];
      const Rgb pixel = image.at(x, row.y + row.height / 2);
      EXPECT_TRUE(showsVerdict(pixel, v.verdicts[p]))
          << what << " value " << i + 1 << " x" << p + 1 << " '" << v.verdicts[p] << "' is "
          << describe(pixel);
    }
    int dark = 0;
    for (double y = panel.staircase.y + 1; y < panel.staircase.y + panel.staircase.height - 1; ++y) {
      const Rgb pixel = image.at(x, y);
      dark += pixel.r < 90 && pixel.g < 90 && pixel.b < 90;
    }
    EXPECT_GT(dark, 0) << what << ": no staircase over value " << i + 1;
  }
}

// The legend's counts of range `range` (from 1) and probe `probe` (from 1).
std::string legendText(const std::string& svg, int range, int probe) {
  const std::string id = "<g id=\"legend-r" + std::to_string(range) + "-x" + std::to_string(probe) + "\">";
  const std::size_t start = svg.find(id);
  if (start == std::string::npos) return "<no legend>";
  const std::string group = svg.substr(start, svg.find("</g>", start) - start);
  std::string text;
  const std::string countText = "<text class=\"count\"";
  for (std::size_t at = group.find(countText); at != std::string::npos; at = group.find(countText, at + 1)) {
    const std::size_t from = group.find('>', at) + 1;
    text += (text.empty() ? "" : ", ") + group.substr(from, group.find("</text>", from) - from);
  }
  return text;
}

// The counts line of a probe as the summary and the legend both write it.
std::string expectedCounts(const facts::Results& r, int range, int probe) {
  const char third = probe == 2 ? '-' : '<';
  return std::to_string(facts::count(r, range, probe, '>')) + " greater, " +
         std::to_string(facts::count(r, range, probe, '=')) + " equal, " +
         std::to_string(facts::count(r, range, probe, third)) + (probe == 2 ? " not written" : " less");
}

std::string expectedSummary(const facts::Results& r) {
  std::string s;
  for (int range = 0; range < r.ranges; ++range) {
    const std::size_t n = facts::valuesIn(r, range);
    s += "range " + std::to_string(range + 1) + ": " + std::to_string(n) + (n == 1 ? " value, " : " values, ");
    std::string first, last;
    for (const facts::Value& v : r.values) {
      if (v.range != range) continue;
      if (first.empty()) first = v.x;
      last = v.x;
    }
    if (n > 0) s += first + " to " + last + ", ";
    s += "from line ?\n";
    if (n == 0) continue;
    for (int p = 0; p < 3; ++p) s += "  x" + std::to_string(p + 1) + ": " + expectedCounts(r, range, p) + "\n";
  }
  return s;
}

// The summary with each "from line N" replaced by "from line ?".
std::string withoutLineNumbers(std::string summary) {
  const std::string words = "from line ";
  for (std::size_t at = summary.find(words); at != std::string::npos; at = summary.find(words, at + 1)) {
    const std::size_t digits = at + words.size();
    const std::size_t end = summary.find_first_not_of("0123456789", digits);
    summary.replace(digits, end - digits, "?");
  }
  return summary;
}

// ---- The golden files ------------------------------------------------------

TEST(PlotProgram, GoldenFilesAreDrawnWellFormedAndAsTheyRead) {
  REQUIRE_LOOKING_TOOLS();
  for (const char* name : goldenNames) {
    TempDir dir;
    const std::string text = program::golden(name);
    testfiles::writeFile(dir / name, text);
    const RunResult r = runPlot(dir, {name, "-o", "out.svg"});
    ASSERT_EQ(status(r), 0) << name << ": " << r.err;
    EXPECT_EQ(r.err, "") << name;
    EXPECT_EQ(r.out, "") << name;
    const RunResult lint = runTool(dir, xmllint, {"--noout", "out.svg"});
    EXPECT_EQ(status(lint), 0) << name << ": " << lint.err;
    const std::string svg = testfiles::readFile(dir / "out.svg");
    const Image image = render(dir, "out.svg", rsvg, pngtopnm);
    expectValuesShown(image, svg, facts::read(text), name);
  }
}

TEST(PlotProgram, SummaryAndLegendCountWhatTheGoldenFilesHold) {
  for (const char* name : goldenNames) {
    TempDir dir;
    const std::string text = program::golden(name);
    testfiles::writeFile(dir / name, text);
    const facts::Results expected = facts::read(text);
    const RunResult summary = runPlot(dir, {"--summary", name});
    ASSERT_EQ(status(summary), 0) << summary.err;
    EXPECT_EQ(withoutLineNumbers(summary.out), expectedSummary(expected)) << name;
    EXPECT_NE(summary.out.find("from line 10\n"), std::string::npos) << name;
    // The manual page's example is this summary of the first golden file.
    if (std::string_view(name) == "example1.rez") {
      const std::string page = testfiles::readFile(std::string(ULPX_SOURCE_DIR) + "/docs/ulpexplore-plot.1");
      EXPECT_NE(page.find(".nf\n" + summary.out + ".fi\n"), std::string::npos) << summary.out;
    }
    const RunResult picture = runPlot(dir, {name});
    ASSERT_EQ(status(picture), 0) << picture.err;
    for (int p = 0; p < 3; ++p)
      EXPECT_EQ(legendText(picture.out, 1, p + 1), expectedCounts(expected, 0, p)) << name << " x" << p + 1;
  }
}

// ---- Fresh results files from the program ---------------------------------

// Neighbouring singles from 1 up: the last bit of the significand
// alternates, so x + ULP/2 is a tie that goes to x (even) or up (odd), and
// x + ULP/4 always rounds back to x.
TEST(PlotProgram, FreshRangeShowsX2AlternatingAndX3EqualWhereWritten) {
  TempDir dir;
  const std::string text = explore(dir, "alt", "1 1.0000006 1.2e-7\n");
  const facts::Results expected = facts::read(text);
  ASSERT_GE(expected.values.size(), 4u);
  for (std::size_t i = 0; i < expected.values.size(); ++i) {
    const facts::Verdicts& v = expected.values[i].verdicts;
    EXPECT_EQ(v[0], '>') << i;
    EXPECT_EQ(v[1], i % 2 == 0 ? '=' : '>') << i;
    EXPECT_EQ(v[2], v[1] == '>' ? '=' : '-') << i;
  }
  const RunResult r = runPlot(dir, {"alt.rez", "-o", "alt.svg"});
  ASSERT_EQ(status(r), 0) << r.err;
  const std::string svg = testfiles::readFile(dir / "alt.svg");
  // Each hover text holds the value's own lines.
  const std::vector<Box> hovers = boxes(svg, "h");
  ASSERT_EQ(hovers.size(), expected.values.size());
  std::size_t from = 0;
  for (std::size_t i = 0; i < hovers.size(); ++i) {
    const std::size_t value = text.find("\r\nx: ", from) + 2;
    const std::size_t x2 = text.find("\r\nx2:", value) + 2;
    from = x2;
    for (std::size_t line : {value, x2}) {
      const std::string own = text.substr(line, text.find("\r\n", line) - line);
      EXPECT_NE(hovers[i].title.find(own), std::string::npos) << "value " << i + 1 << ": " << own;
    }
  }
  EXPECT_NE(svg.find("Range 1: 1.000000 to 1.000000"), std::string::npos);
  for (int p = 0; p < 3; ++p) EXPECT_EQ(legendText(svg, 1, p + 1), expectedCounts(expected, 0, p));

  REQUIRE_LOOKING_TOOLS();
  EXPECT_EQ(status(runTool(dir, xmllint, {"--noout", "alt.svg"})), 0);
  expectValuesShown(render(dir, "alt.svg", rsvg, pngtopnm), svg, expected, "alt.rez");
}

// Several ranges, one across a binade and one without values: a panel each,
// in file order.
TEST(PlotProgram, RangesOfOneFileGetOnePanelEach) {
  TempDir dir;
  const std::string text =
      explore(dir, "many", "1.9999990 2.000002 1.2e-7\ny\n1 2 -1\ny\n-1 -0.9999996 1.2e-7\n");
  const facts::Results expected = facts::read(text);
  ASSERT_EQ(expected.ranges, 3);
  const RunResult summary = runPlot(dir, {"--summary", "many.rez", "-o", "many.svg"});
  ASSERT_EQ(status(summary), 0) << summary.err;
  EXPECT_EQ(withoutLineNumbers(summary.out), expectedSummary(expected));
  const std::string svg = testfiles::readFile(dir / "many.svg");
  EXPECT_NE(svg.find("exponent 1"), std::string::npos);
  EXPECT_NE(svg.find("exponent 2"), std::string::npos);
  EXPECT_NE(svg.find("Range 2: no values"), std::string::npos);
  for (int range : {0, 2})
    for (int p = 0; p < 3; ++p)
      EXPECT_EQ(legendText(svg, range + 1, p + 1), expectedCounts(expected, range, p)) << range;

  REQUIRE_LOOKING_TOOLS();
  EXPECT_EQ(status(runTool(dir, xmllint, {"--noout", "many.svg"})), 0);
  expectValuesShown(render(dir, "many.svg", rsvg, pngtopnm), svg, expected, "many.rez");
}

// Values too many to draw one by one are drawn in columns, each showing the
// share of every verdict (here x2 half greater, half equal).  The first
// 2048 values of the picture keep their own hover texts, the rest have one
// per column, and the picture stays small.
TEST(PlotProgram, ManyValuesAreDrawnInShareColumns) {
  struct Row {
    const char* range;
    std::size_t valueHoverTexts;
    std::size_t largestSvg;
  };
  const Row rows[] = {
      {"1 1.000244 1.2e-7", 2034, 800000},  // 2034 values
      {"1 1.0006 1.2e-7", 2048, 1000000},   // 5000 values
  };
  for (const Row& row : rows) {
    TempDir dir;
    const std::string text = explore(dir, "many", std::string(row.range) + "\n");
    const facts::Results expected = facts::read(text);
    ASSERT_GT(expected.values.size(), 2000u) << row.range;
    const RunResult summary = runPlot(dir, {"--summary", "many.rez", "-o", "many.svg"});
    ASSERT_EQ(status(summary), 0) << summary.err;
    EXPECT_EQ(withoutLineNumbers(summary.out), expectedSummary(expected)) << row.range;
    const std::string svg = testfiles::readFile(dir / "many.svg");
    EXPECT_LT(svg.size(), row.largestSvg) << row.range;
    const std::vector<Box> hovers = boxes(svg, "h");
    ASSERT_GE(hovers.size(), row.valueHoverTexts);
    const std::string& lastOwn = hovers[row.valueHoverTexts - 1].title;
    EXPECT_EQ(lastOwn.rfind("value " + std::to_string(row.valueHoverTexts) + " of ", 0), 0u) << lastOwn;
    if (hovers.size() > row.valueHoverTexts) {
      EXPECT_LE(hovers.size() - row.valueHoverTexts, 620u);
      const std::string& shared = hovers[row.valueHoverTexts].title;
      EXPECT_EQ(shared.rfind("values " + std::to_string(row.valueHoverTexts + 1) + " to ", 0), 0u) << shared;
    } else {
      EXPECT_EQ(hovers.size(), expected.values.size());
    }
    for (int p = 0; p < 3; ++p)
      EXPECT_EQ(legendText(svg, 1, p + 1), expectedCounts(expected, 0, p)) << row.range;

    REQUIRE_LOOKING_TOOLS();
    EXPECT_EQ(status(runTool(dir, xmllint, {"--noout", "many.svg"})), 0) << row.range;
    const Image image = render(dir, "many.svg", rsvg, pngtopnm);
    ASSERT_GT(image.width, 0);
    const Panel panel = panels(svg).at(0);
    // Places inside the rows' frames, from the left to the right.
    for (double x = panel.rows[0].x + 4; x < panel.rows[0].x + panel.rows[0].width - 4; x += 23) {
      const Box& x2 = panel.rows[1];
      EXPECT_TRUE(showsVerdict(image.at(x, x2.y + x2.height * 0.25), '>')) << row.range << " at " << x;
      EXPECT_TRUE(showsVerdict(image.at(x, x2.y + x2.height * 0.75), '=')) << row.range << " at " << x;
      const Box& x1 = panel.rows[0];
      EXPECT_TRUE(showsVerdict(image.at(x, x1.y + x1.height / 2), '>')) << row.range << " at " << x;
    }
  }
}

// ---- Bounded by the picture ----------------------------------------------

// Writes a results file of `ranges` ranges of `values` values each.
void writeShape(const std::string& path, long long ranges, long long values) {
  std::ofstream out(path, std::ios::binary);
  synthetic::generate(ranges, values, [&](const std::string& piece) { out << piece; });
  ASSERT_TRUE(out.good()) << path;
}

// The memory the program takes and the size of its picture do not grow
// with the file: a million ranges without values, many large ranges, one
// range of many values (bench/plot_shapes.sh measures the full shapes).
TEST(PlotProgram, MemoryAndPictureAreBoundedByThePicture) {
  struct Row {
    const char* what;
    long long ranges, values;
    std::vector<std::string> arguments;
  };
  const Row rows[] = {
      {"a million empty ranges", 1000000, 0, {"shape.rez", "-o", "shape.svg"}},
      {"a million empty ranges, summed up", 1000000, 0, {"--summary", "shape.rez"}},
      {"64 ranges of 2048 values", 64, 2048, {"shape.rez", "-o", "shape.svg"}},
      {"200 ranges of 500 values", 200, 500, {"shape.rez", "-o", "shape.svg"}},
      {"one range of 200000 values", 1, 200000, {"shape.rez", "-o", "shape.svg"}},
  };
  for (const Row& row : rows) {
    TempDir dir;
    writeShape(dir / "shape.rez", row.ranges, row.values);
    RunOptions options;
    options.program = ULPX_PLOT_PROGRAM;
    options.arguments = row.arguments;
    options.timeoutSeconds = 60;
    options.streamsThroughPipes = true;
    const RunResult r = program::runProgram(dir.path(), "", options);
    ASSERT_EQ(status(r), 0) << row.what << ": " << r.err;
    if (!program::throughEmulator() && !ULPX_UNDER_A_SANITIZER) {
      EXPECT_LT(r.peakKilobytes, 32 * 1024) << row.what;
    }
    if (row.arguments.front() == "--summary") {
      EXPECT_EQ(std::count(r.out.begin(), r.out.end(), '\n'), row.ranges) << row.what;
    } else {
      const std::string svg = testfiles::readFile(dir / "shape.svg");
      EXPECT_LT(svg.size(), 2000000u) << row.what;
      EXPECT_EQ(svg.substr(svg.size() - 7), "</svg>\n") << row.what;
    }
  }
}

// One value more does not change the picture's size by much: the values'
// own hover texts stay where they were and the new value gets a column.
TEST(PlotProgram, PictureSizeDoesNotJumpWithOneValueMore) {
  std::size_t sizes[2] = {};
  for (int i = 0; i < 2; ++i) {
    TempDir dir;
    writeShape(dir / "shape.rez", 1, 2048 + i);
    const RunResult r = runPlot(dir, {"shape.rez", "-o", "shape.svg"});
    ASSERT_EQ(status(r), 0) << r.err;
    sizes[i] = testfiles::readFile(dir / "shape.svg").size();
  }
  EXPECT_GT(static_cast<double>(sizes[1]), 0.9 * static_cast<double>(sizes[0])) << sizes[0] << " then " << sizes[1];
  EXPECT_LT(static_cast<double>(sizes[1]), 1.1 * static_cast<double>(sizes[0])) << sizes[0] << " then " << sizes[1];
}

// Memory that runs out is a message and status 1, and nothing is written.
TEST(PlotProgram, OutOfMemoryIsAMessage) {
  if (program::throughEmulator()) GTEST_SKIP() << "the address-space limit would be the emulator's";
  if (ULPX_UNDER_A_SANITIZER) GTEST_SKIP() << "a sanitizer's shadow memory needs far more address space";
  TempDir dir;
  writeShape(dir / "shape.rez", 64, 2048);
  RunOptions options;
  options.program = ULPX_PLOT_PROGRAM;
  options.arguments = {"shape.rez", "-o", "shape.svg"};
  options.limits = {{RLIMIT_AS, 10ull << 20}};
  const RunResult r = program::runProgram(dir.path(), "", options);
  EXPECT_EQ(status(r), 1) << r.err << " signal " << r.signal;
  EXPECT_EQ(r.err, "ulpexplore-plot: out of memory\n");
  EXPECT_FALSE(testfiles::fileExists(dir / "shape.svg"));
}

// ---- Bad input ------------------------------------------------------------

// A file cut short is drawn up to its last whole value block: status 0, a
// warning naming the line where the file ends, and a note in the picture.
TEST(PlotProgram, FileCutShortIsDrawnToItsLastWholeBlock) {
  const std::string text = program::golden("example2.rez");
  struct Row {
    const char* what;
    std::size_t length;
    std::string warning;
  };
  // Line numbers of the file: the line holding byte `offset`.
  auto lineAt = [&](std::size_t offset) {
    return std::to_string(std::count(text.begin(), text.begin() + offset, '\n') + 1);
  };
  const facts::Results whole = facts::read(text);
  const std::size_t probeOfZero = text.find("x1: 5.96");
  const std::size_t afterZeroValueLine = text.find("\r\n", text.find("x:   0.000000")) + 2;
  const std::size_t inModel = text.find("\r\n\r\n") + 6;
  // The block before the zero's ends with its x3 line, the line before
  // the zero's empty line and value line.
  const std::string blockBeforeZero = lineAt(whole.values[1].blockEnd - 1);
  const Row rows[] = {
      {"in the middle of a probe line", probeOfZero + 20,
       "cut.rez:" + lineAt(probeOfZero) + ": warning: the file ends early, in the middle of this "
       "line; drawn up to the last whole value block, which ends at line " + blockBeforeZero},
      {"after the value line of a block", afterZeroValueLine,
       "cut.rez:" + lineAt(afterZeroValueLine - 1) + ": warning: the file ends early, after this "
       "line; drawn up to the last whole value block, which ends at line " + blockBeforeZero},
      {"inside the model description", inModel,
       "cut.rez:" + lineAt(inModel) + ": warning: the file ends early, in the middle of this line; "
       "it holds no whole value block"},
  };
  for (const Row& row : rows) {
    TempDir dir;
    const std::string prefix = text.substr(0, row.length);
    testfiles::writeFile(dir / "cut.rez", prefix);
    const RunResult r = runPlot(dir, {"--summary", "cut.rez", "-o", "cut.svg"});
    EXPECT_EQ(status(r), 0) << row.what;
    EXPECT_EQ(r.err, "ulpexplore-plot: " + row.warning + "\n") << row.what;
    std::size_t blocks = 0;
    for (const facts::Value& v : whole.values) blocks += v.blockEnd <= row.length;
    const std::string expectedStart =
        blocks == 0 ? "" : "range 1: " + std::to_string(blocks) + " values";
    EXPECT_EQ(r.out.substr(0, expectedStart.size()), expectedStart) << row.what << ": " << r.out;
    const std::string svg = testfiles::readFile(dir / "cut.svg");
    EXPECT_NE(svg.find("The file ends early"), std::string::npos) << row.what;
    EXPECT_EQ(svg.substr(svg.size() - 7), "</svg>\n") << row.what;
  }
}

std::set<std::string> filesIn(const TempDir& dir) {
  std::set<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(dir.path()))
    names.insert(entry.path().filename().string());
  return names;
}

// A file that is not a results file: a message naming its line, status 1,
// and the output file as it was.
TEST(PlotProgram, NotAResultsFileNamesItsLineAndLeavesTheOutputAlone) {
  std::string text = program::golden("example1.rez");
  text.replace(text.find("x2 =x\r"), 5, "x2 ?x");  // line 17
  struct Row {
    const char* what;
    std::string content;
    std::string message;
  };
  const Row rows[] = {
      {"an unknown verdict", text, "bad.rez:17: not a results file: expected a verdict"},
      {"a text file", "Dear reader,\r\n", "bad.rez:1: not a results file: expected \" Model:"},
      {"an empty file", "", "bad.rez:1: not a results file: the file is empty"},
  };
  for (const Row& row : rows) {
    TempDir dir;
    testfiles::writeFile(dir / "bad.rez", row.content);
    testfiles::writeFile(dir / "out.svg", "old picture");
    const RunResult r = runPlot(dir, {"bad.rez", "-o", "out.svg"});
    EXPECT_EQ(status(r), 1) << row.what;
    EXPECT_EQ(r.err.rfind("ulpexplore-plot: " + row.message, 0), 0u) << row.what << ": " << r.err;
    EXPECT_EQ(testfiles::readFile(dir / "out.svg"), "old picture") << row.what;
    EXPECT_EQ(filesIn(dir), (std::set<std::string>{"bad.rez", "out.svg"})) << row.what;
  }
}

// True when `text` is all valid UTF-8, as glibc's converter judges it.
bool isUtf8(std::string text) {
  const iconv_t converter = iconv_open("UTF-8", "UTF-8");
  if (converter == reinterpret_cast<iconv_t>(-1)) return false;
  std::string converted(text.size() + 4, '\0');
  char* in = text.data();
  char* out = converted.data();
  std::size_t inLeft = text.size(), outLeft = converted.size();
  const std::size_t result = iconv(converter, &in, &inLeft, &out, &outLeft);
  iconv_close(converter);
  return result != static_cast<std::size_t>(-1) && inLeft == 0;
}

// A file name in another encoding than UTF-8 (here Latin-1) goes into the
// picture and the page, which both declare UTF-8, with '?' for each byte
// that is not UTF-8: every byte of either stays valid UTF-8.
TEST(PlotProgram, NameThatIsNotUtf8IsWrittenAsValidUtf8) {
  TempDir dir;
  const std::string name = "r\xE9sultats \xC3\xA9t\xE9.rez";  // Latin-1, then UTF-8, then Latin-1
  const std::string shown = "r?sultats \xC3\xA9t?.rez";
  testfiles::writeFile(dir / name, program::golden("example1.rez"));
  const std::string outputs[] = {"out.svg", "out.html"};
  for (const std::string& output : outputs) {
    const RunResult r = runPlot(dir, {name, "-o", output});
    ASSERT_EQ(status(r), 0) << output << ": " << r.err;
    const std::string written = testfiles::readFile(dir / output);
    EXPECT_TRUE(isUtf8(written)) << output;
    EXPECT_NE(written.find(shown), std::string::npos) << output;
  }
}

// The picture replaces the output file whole, through a temporary file
// beside it that never stays behind; where it cannot be written, nothing is.
TEST(PlotProgram, OutputIsReplacedWholeOrNotAtAll) {
  TempDir dir;
  testfiles::writeFile(dir / "in.rez", program::golden("example1.rez"));
  testfiles::writeFile(dir / "out.svg", "old picture");
  testfiles::writeFile(dir / "out.svg.tmp0", "someone else's file");
  const RunResult r = runPlot(dir, {"in.rez", "-o", "out.svg"});
  ASSERT_EQ(status(r), 0) << r.err;
  const std::string svg = testfiles::readFile(dir / "out.svg");
  EXPECT_EQ(svg.rfind("<?xml", 0), 0u);
  EXPECT_EQ(svg.substr(svg.size() - 7), "</svg>\n");
  EXPECT_EQ(testfiles::readFile(dir / "out.svg.tmp0"), "someone else's file");
  EXPECT_EQ(filesIn(dir), (std::set<std::string>{"in.rez", "out.svg", "out.svg.tmp0"}));

  const RunResult missing = runPlot(dir, {"in.rez", "-o", "no/such/folder/out.svg"});
  EXPECT_EQ(status(missing), 3);
  EXPECT_NE(missing.err.find("cannot write no/such/folder/out.svg: No such file or directory"),
            std::string::npos) << missing.err;

  if (access("/dev/full", W_OK) == 0) {
    RunOptions options;
    options.program = ULPX_PLOT_PROGRAM;
    options.arguments = {"in.rez"};
    options.outputPath = "/dev/full";
    const RunResult full = program::runProgram(dir.path(), "", options);
    EXPECT_EQ(status(full), 3);
    EXPECT_NE(full.err.find("No space left on device"), std::string::npos) << full.err;
  }
  EXPECT_EQ(filesIn(dir), (std::set<std::string>{"in.rez", "out.svg", "out.svg.tmp0"}));
}

// The command line, as ulpexplore's: -h/--help, -V/--version, - for
// standard input, -- to end the options, and one line naming what is wrong
// followed by the usage line, status 2.
TEST(PlotProgram, CommandLine) {
  TempDir dir;
  const std::string results = program::golden("example1.rez");
  testfiles::writeFile(dir / "in.rez", results);
  testfiles::writeFile(dir / "-o", results);
  const std::string usage = "Usage: ulpexplore-plot [-o OUT.svg] [--summary] [--html] FILE.rez | -\n";
  const std::string svgStart = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<svg ";
  const std::string summaryStart = "range 1: 3 values, 1.000000 to 2.000000, from line 10\n";
  struct Row {
    std::vector<std::string> arguments;
    bool resultsOnStandardInput;
    int status;
    std::string outStart, err;  // err: the whole error stream
  };
  const Row rows[] = {
      {{"--version"}, false, 0, "ulpexplore-plot " ULPX_EXPECTED_VERSION "\n", ""},
      {{"-V"}, false, 0, "ulpexplore-plot " ULPX_EXPECTED_VERSION "\n", ""},
      {{"--help"}, false, 0, usage + "       ulpexplore-plot -h | --help | -V | --version\n", ""},
      {{"-h"}, false, 0, usage, ""},
      {{"in.rez", "--help"}, false, 0, usage, ""},
      {{}, false, 2, "", "ulpexplore-plot: no results file given\n" + usage},
      {{"in.rez", "-o"}, false, 2, "", "ulpexplore-plot: option '-o' needs a file name\n" + usage},
      {{"in.rez", "-o", ""}, false, 2, "", "ulpexplore-plot: option '-o' needs a file name\n" + usage},
      {{"in.rez", "--bogus"}, false, 2, "", "ulpexplore-plot: unknown option '--bogus'\n" + usage},
      {{"-x", "in.rez"}, false, 2, "", "ulpexplore-plot: unknown option '-x'\n" + usage},
      {{"--summary=1", "in.rez"}, false, 2, "", "ulpexplore-plot: unknown option '--summary=1'\n" + usage},
      {{"in.rez", "in.rez"}, false, 2, "",
       "ulpexplore-plot: unexpected argument 'in.rez': one results file at a time\n" + usage},
      {{"in.rez", "-"}, false, 2, "", "ulpexplore-plot: unexpected argument '-': one results file at a time\n" + usage},
      {{""}, false, 2, "", "ulpexplore-plot: an empty file name\n" + usage},
      {{"missing.rez"}, false, 1, "", "ulpexplore-plot: cannot open missing.rez: No such file or directory\n"},
      {{"."}, false, 1, "", "ulpexplore-plot: .:1: cannot be read: Is a directory\n"},
      {{"in.rez"}, false, 0, svgStart, ""},
      {{"in.rez", "--html"}, false, 0, "<!DOCTYPE html>\n", ""},
      // The detail budget: a number of bytes up to 10 MiB; it means a page.
      {{"in.rez", "--detail-budget", "10485760"}, false, 0, "<!DOCTYPE html>\n", ""},
      {{"in.rez", "--detail-budget", "0"}, false, 0, "<!DOCTYPE html>\n", ""},
      {{"in.rez", "--detail-budget", "10485761"}, false, 2, "",
       "ulpexplore-plot: option '--detail-budget' takes a number of bytes up to 10485760, not '10485761'\n" + usage},
      {{"in.rez", "--detail-budget", "99999999999999999999999"}, false, 2, "",
       "ulpexplore-plot: option '--detail-budget' takes a number of bytes up to 10485760, not '99999999999999999999999'\n" +
           usage},
      {{"in.rez", "--detail-budget", "-1"}, false, 2, "",
       "ulpexplore-plot: option '--detail-budget' takes a number of bytes up to 10485760, not '-1'\n" + usage},
      {{"in.rez", "--detail-budget", ""}, false, 2, "",
       "ulpexplore-plot: option '--detail-budget' takes a number of bytes up to 10485760, not ''\n" + usage},
      {{"in.rez", "--detail-budget"}, false, 2, "", "ulpexplore-plot: option '--detail-budget' needs a number of bytes\n" + usage},
      {{"-"}, true, 0, svgStart, ""},
      {{"--summary", "-"}, true, 0, summaryStart, ""},
      {{"--", "-o"}, false, 0, svgStart, ""},
      {{"--summary", "--", "in.rez"}, false, 0, summaryStart, ""},
      {{"-", "--summary"}, false, 1, "", "ulpexplore-plot: (standard input):1: not a results file: the file is empty\n"},
  };
  for (const Row& row : rows) {
    RunOptions options;
    options.program = ULPX_PLOT_PROGRAM;
    options.arguments = row.arguments;
    const RunResult r = program::runProgram(dir.path(), row.resultsOnStandardInput ? results : "", options);
    std::string what = "(none)";
    if (!row.arguments.empty()) {
      what.clear();
      for (const std::string& a : row.arguments) what += "'" + a + "' ";
    }
    EXPECT_EQ(status(r), row.status) << what;
    EXPECT_EQ(r.out.substr(0, row.outStart.size()), row.outStart) << what;
    EXPECT_EQ(r.err, row.err) << what;
  }
}

// An argument that would break the fault's one line is quoted as
// ulpexplore quotes it, in the shell's $'...' form.
TEST(PlotProgram, UnprintableArgumentIsQuotedOnOneLine) {
  TempDir dir;
  testfiles::writeFile(dir / "in.rez", program::golden("example1.rez"));
  const std::string usage = "Usage: ulpexplore-plot [-o OUT.svg] [--summary] [--html] FILE.rez | -\n";
  struct Row {
    std::vector<std::string> arguments;
    std::string err;
  };
  const Row rows[] = {
      {{"in.rez", "-\n"}, "ulpexplore-plot: unknown option $'-\\n'\n" + usage},
      {{"in.rez", "a\nb"}, "ulpexplore-plot: unexpected argument $'a\\nb': one results file at a time\n" + usage},
      {{"in.rez", "x\x1b"}, "ulpexplore-plot: unexpected argument $'x\\033': one results file at a time\n" + usage},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.err);
    RunOptions options;
    options.program = ULPX_PLOT_PROGRAM;
    options.arguments = row.arguments;
    const RunResult r = program::runProgram(dir.path(), "", options);
    EXPECT_EQ(status(r), 2);
    EXPECT_EQ(r.err, row.err);
  }
}

}  // namespace
