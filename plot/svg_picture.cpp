// Drawing the picture: the page head with the colour key and notes, then a
// panel per range, each with the staircase of log2 ULP(x) and the three
// probe rows over one x axis, the value's place in its range.
#include "plot/svg_picture.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "plot/svg_writer.h"

namespace plot {

namespace {

// ---- Geometry (in SVG user units, 1 = one pixel at 100%) ---------------

constexpr double minPageWidth = 1080;
constexpr double plotLeft = 130, plotWidth = 620;
constexpr double legendLeft = plotLeft + plotWidth + 16;
constexpr double panelTitleHeight = 46;
constexpr double stairHeight = 120, stairPad = 16, zeroBand = 16;
constexpr double stairToRows = 14;
constexpr double rowHeight = 22, rowGap = 6;
constexpr double axisHeight = 48, panelGap = 18;
constexpr double rowsHeight = probeCount * rowHeight + (probeCount - 1) * rowGap;
constexpr double panelHeight =
    panelTitleHeight + stairHeight + stairToRows + rowsHeight + axisHeight + panelGap;
constexpr double emptyPanelHeight = 34;
// A large range is drawn in at most this many columns (about one a pixel).
constexpr std::size_t maxShownColumns = 620;
// Values are parted by thin gaps when each is at least this wide.
constexpr double minWidthForGaps = 5;
// Narrower values are drawn as shares of columns (their hover texts stay).
constexpr double minValueWidth = 2;
constexpr int maxTicks = 6;
// Rough advances of a character of the 11-unit texts, for layout.
constexpr double charWidth = 6.3, monoCharWidth = 6.7;
// Labels of the ULP axis stand at least this far apart.
constexpr double minLabelSpacing = 16;

constexpr const char* probeLabels[probeCount] = {"x1 = x + ULP", "x2 = x + ULP/2", "x3 = x + ULP/4"};
constexpr const char* probeNames[probeCount] = {"x1", "x2", "x3"};
constexpr const char* verdictClasses[verdictKinds] = {"g", "e", "l", "n"};
// The verdicts each probe can have, in legend order.
constexpr Verdict legendVerdicts[probeCount][3] = {
    {Verdict::greater, Verdict::equal, Verdict::less},
    {Verdict::greater, Verdict::equal, Verdict::less},
    {Verdict::greater, Verdict::equal, Verdict::notWritten}};

// Colours after Okabe and Ito's palette, darkened or lightened so that their
// greys stay apart too: dark blue, amber, vermilion, and white hatched in
// grey for "not written".  Their grey levels are about 55, 186, 127 and 230
// of 255.
constexpr const char* styleSheet =
    "text{font-family:'DejaVu Sans',Verdana,Arial,sans-serif;font-size:11px;fill:#222}"
    ".t{font-size:18px;font-weight:bold}.pt{font-size:14px;font-weight:bold}"
    ".sub{fill:#555}.mono{font-family:'DejaVu Sans Mono',Menlo,Consolas,monospace}"
    ".note{fill:#8a3b00}.bin{fill:#333;font-size:10px}"
    ".g{fill:#173a7a}.e{fill:#f2c300}.l{fill:#e0640a}.n{fill:url(#nw)}"
    ".frame{fill:none;stroke:#888;stroke-width:1}"
    ".grid{stroke:#e3e3e3;stroke-width:1}.tick{stroke:#555;stroke-width:1}"
    ".stair{fill:none;stroke:#222;stroke-width:2;stroke-linejoin:round}"
    ".area{fill:#dce6f2}.binade{stroke:#9a9a9a;stroke-width:1;stroke-dasharray:3 3}"
    ".gap{stroke:#fff;stroke-width:1}"
    ".h{fill:#000;fill-opacity:0}.h:hover{fill-opacity:0.12}";

constexpr const char* definitions =
    "<defs><pattern id=\"nw\" width=\"6\" height=\"6\" patternUnits=\"userSpaceOnUse\">"
    "<rect width=\"6\" height=\"6\" fill=\"#fff\"/>"
    "<path d=\"M0,6L6,0M-1,1L1,-1M5,7L7,5\" stroke=\"#8c8c8c\" stroke-width=\"1.2\"/>"
    "</pattern></defs>\n";

// ---- Element helpers ----------------------------------------------------

class Svg {
 public:
  std::string out;

  void attribute(const char* name, double value) {
    out += ' ';
    out += name;
    out += "=\"";
    appendNumber(out, value);
    out += '"';
  }
  void attribute(const char* name, std::string_view value) {
    out += ' ';
    out += name;
    out += "=\"";
    appendEscaped(out, value);
    out += '"';
  }

  // Writes "<rect" and its attributes; the caller ends the element.
  void openRect(double x, double y, double w, double h, const char* cls) {
    out += "<rect";
    attribute("class", cls);
    attribute("x", x);
    attribute("y", y);
    attribute("width", w);
    attribute("height", h);
  }
  void rect(double x, double y, double w, double h, const char* cls) {
    openRect(x, y, w, h, cls);
    out += "/>\n";
  }

  void text(double x, double y, std::string_view content, const char* cls = "",
            const char* anchor = "start") {
    beginText(x, y, cls, anchor);
    appendEscaped(out, content);
    out += "</text>\n";
  }

  void line(double x1, double y1, double x2, double y2, const char* cls) {
    std::string d = "M";
    appendNumber(d, x1);
    d += ',';
    appendNumber(d, y1);
    d += 'L';
    appendNumber(d, x2);
    d += ',';
    appendNumber(d, y2);
    path(d, cls);
  }
  void path(std::string_view d, const char* cls) {
    out += "<path";
    attribute("class", cls);
    attribute("d", d);
    out += "/>\n";
  }

  // "2" with the exponent raised, for the ULP axis.
  void powerOfTwo(double x, double y, int exponent) {
    beginText(x, y, "", "end");
    out += "2<tspan dy=\"-5\" font-size=\"8\">";
    appendExponent(exponent);
    out += "</tspan></text>\n";
  }

 private:
  // Writes "<text" with its attributes and '>'.
  void beginText(double x, double y, const char* cls, const char* anchor) {
    out += "<text";
    if (*cls != '\0') attribute("class", cls);
    attribute("x", x);
    attribute("y", y);
    if (anchor[0] != 's') attribute("text-anchor", anchor);
    out += '>';
  }

  void appendExponent(int e) {
    if (e < 0) out += "\xE2\x88\x92";  // minus sign
    appendCount(out, static_cast<unsigned long long>(e < 0 ? -static_cast<long long>(e) : e));
  }
};

std::string numberText(unsigned long long n) {
  std::string s;
  appendCount(s, n);
  return s;
}

// ---- What one panel shows -----------------------------------------------

std::string legendLabel(const VerdictCounts& counts, int probe, Verdict v) {
  return numberText(counts.of(probe, v)) + " " + verdictWord(v);
}

// Swatch, gap, text and the space before the next item.
double legendItemWidth(const std::string& label) {
  return 14 + charWidth * static_cast<double>(label.size()) + 12;
}

// The page is wide enough for the longest legend beside its row.
double pageWidthFor(const std::vector<RangeRecord>& ranges) {
  double width = minPageWidth;
  for (const RangeRecord& r : ranges) {
    if (!r.drawn) continue;
    for (int p = 0; p < probeCount; ++p) {
      double legend = legendLeft;
      for (Verdict v : legendVerdicts[p]) legend += legendItemWidth(legendLabel(r.counts, p, v));
      width = std::max(width, legend + 8);
    }
  }
  return std::ceil(width);
}

// The columns a panel draws, each with the index of its first value.
struct ShownColumns {
  std::vector<Column> columns;
  std::vector<std::uint64_t> firstIndex;
  bool oneValueEach = false;
};

// `columns` joined in groups of `group` neighbours.
ShownColumns groupedColumns(const std::vector<Column>& columns, std::size_t group) {
  ShownColumns shown;
  shown.oneValueEach = false;
  std::uint64_t index = 0;
  for (std::size_t i = 0; i < columns.size(); i += group) {
    Column c = columns[i];
    for (std::size_t j = i + 1; j < std::min(i + group, columns.size()); ++j) c.append(columns[j]);
    shown.firstIndex.push_back(index);
    index += c.counts.values;
    shown.columns.push_back(std::move(c));
  }
  return shown;
}

// The least power of two that brings `columns` down to `most` at the most;
// a power of two keeps the shares of a pattern that alternates from value
// to value even in every column.
std::size_t groupFor(std::size_t columns, std::size_t most) {
  std::size_t group = 1;
  while ((columns + group - 1) / group > most) group *= 2;
  return group;
}

// The columns that carry the hover texts: each value of a range that keeps
// its values' lines, else at most `maxShownColumns`.
ShownColumns hoverColumns(const RangeRecord& range) {
  if (!range.hasValueLines())
    return groupedColumns(range.columns, groupFor(range.columns.size(), maxShownColumns));
  ShownColumns shown = groupedColumns(range.columns, 1);
  shown.oneValueEach = true;
  return shown;
}

// The columns the strips draw: the hover columns, unless values drawn one
// by one would be too narrow to see; then columns of verdict shares, as
// for a large range.
ShownColumns cellColumns(const ShownColumns& hover) {
  const std::size_t most = static_cast<std::size_t>(plotWidth / minValueWidth);
  if (!hover.oneValueEach || hover.columns.size() <= most) return hover;
  return groupedColumns(hover.columns, groupFor(hover.columns.size(), most));
}

// The vertical scale of the staircase.
class UlpScale {
 public:
  UlpScale(const std::vector<Column>& columns, double top) : top_(top) {
    for (const Column& c : columns) {
      for (int level : {c.firstLevel, c.lastLevel, c.minLevel, c.maxLevel}) {
        if (level == zeroUlpLevel) {
          hasZero_ = true;
        } else {
          low_ = std::min(low_, level);
          high_ = std::max(high_, level);
        }
      }
    }
    hasNonZero_ = low_ <= high_;
    if (!hasNonZero_) low_ = high_ = 0;
  }

  double y(int level) const {
    if (level == zeroUlpLevel) return top_ + stairHeight - zeroBand / 2;
    const double usable = stairHeight - 2 * stairPad - (hasZero_ ? zeroBand : 0);
    if (high_ == low_) return top_ + stairPad + usable / 2;
    return top_ + stairPad + usable * (high_ - level) / (high_ - low_);
  }
  int low() const { return low_; }
  int high() const { return high_; }
  bool hasZero() const { return hasZero_; }
  bool hasNonZero() const { return hasNonZero_; }

 private:
  double top_;
  int low_ = 1 << 20, high_ = -(1 << 20);
  bool hasZero_ = false, hasNonZero_ = false;
};

class PanelPainter {
 public:
  PanelPainter(Svg& svg, const RangeRecord& range, std::size_t number, double top)
      : svg_(svg), range_(range), number_(number), top_(top), hover_(hoverColumns(range)),
        cells_(cellColumns(hover_)),
        stairTop_(top + panelTitleHeight), rowsTop_(stairTop_ + stairHeight + stairToRows),
        scale_(cells_.columns, stairTop_) {}

  void paint() {
    paintTitle();
    paintStaircase();
    paintRows();
    paintAxis();
    paintHoverTexts();
  }

 private:
  double xOf(std::uint64_t index) const {
    return plotLeft + plotWidth * static_cast<double>(index) / static_cast<double>(range_.counts.values);
  }
  double columnLeft(std::size_t i) const { return xOf(cells_.firstIndex[i]); }
  double columnRight(std::size_t i) const {
    return xOf(cells_.firstIndex[i] + cells_.columns[i].counts.values);
  }
  double hoverLeft(std::size_t i) const { return xOf(hover_.firstIndex[i]); }
  double hoverRight(std::size_t i) const {
    return xOf(hover_.firstIndex[i] + hover_.columns[i].counts.values);
  }

  void paintTitle() {
    std::string title = "Range " + numberText(number_) + ": " + range_.firstX + " to " + range_.lastX;
    svg_.text(plotLeft, top_ + 20, title, "pt");
    std::string sub = numberText(range_.counts.values) +
                      (range_.counts.values == 1 ? " value" : " values") + ", from line " +
                      numberText(static_cast<unsigned long long>(range_.startLine));
    if (!cells_.oneValueEach) {
      sub += "; each column sums up " + numberText(cells_.columns.front().counts.values) + " values";
      if (hover_.oneValueEach) sub += " (hover texts: each value)";
    }
    svg_.text(plotLeft, top_ + 36, sub, "sub");
  }

  // ULP(x) over the range: a step wherever it changes, binades named by
  // their exponent, the ULP axis in powers of two.
  void paintStaircase() {
    svg_.rect(plotLeft, stairTop_, plotWidth, stairHeight, "frame");
    paintUlpAxis();
    std::string path, area;
    double y = 0;
    for (std::size_t i = 0; i < cells_.columns.size(); ++i) {
      const Column& c = cells_.columns[i];
      const double x0 = columnLeft(i), x1 = columnRight(i);
      if (i == 0) {
        y = scale_.y(c.firstLevel);
        path += 'M';
        appendNumber(path, x0);
        path += ',';
        appendNumber(path, y);
      } else if (scale_.y(c.firstLevel) != y) {
        y = scale_.y(c.firstLevel);
        path += 'V';
        appendNumber(path, y);
      }
      if (c.minLevel != c.maxLevel || c.firstLevel != c.lastLevel) {
        path += 'H';
        appendNumber(path, (x0 + x1) / 2);
        for (int level : {c.maxLevel, c.minLevel, c.lastLevel}) {
          path += 'V';
          appendNumber(path, scale_.y(level));
        }
        y = scale_.y(c.lastLevel);
      }
      path += 'H';
      appendNumber(path, x1);
    }
    if (path.empty()) return;
    area = path;
    area += 'V';
    appendNumber(area, stairTop_ + stairHeight);
    area += 'H';
    appendNumber(area, plotLeft);
    area += 'Z';
    svg_.path(area, "area");
    paintBinades();
    svg_.path(path, "stair");
  }

  void paintUlpAxis() {
    if (scale_.hasNonZero()) labelNonZeroLevels();
    if (scale_.hasZero()) {
      const double y = scale_.y(zeroUlpLevel);
      svg_.line(plotLeft - 4, y, plotLeft, y, "tick");
      svg_.text(plotLeft - 7, y + 4, "0", "", "end");
    }
    svg_.text(plotLeft - 60, stairTop_ + 16, "ULP(x)", "sub", "end");
    svg_.text(plotLeft - 60, stairTop_ + 30, "log\xE2\x82\x82 scale", "sub", "end");
  }

  // The highest and lowest level, and between them every `every`th one
  // that stands clear of the lowest.
  void labelNonZeroLevels() {
    const int span = scale_.high() - scale_.low();
    const double perLevel = span == 0 ? 0 : (scale_.y(scale_.low()) - scale_.y(scale_.high())) / span;
    const int every = span == 0 ? 1 : std::max(1, static_cast<int>(std::ceil(minLabelSpacing / perLevel)));
    for (int level = scale_.high(); level >= scale_.low(); level -= every) {
      if (level != scale_.low() && (level - scale_.low()) * perLevel < minLabelSpacing) continue;
      labelUlpLevel(level);
    }
    if (span % every != 0) labelUlpLevel(scale_.low());
  }

  void labelUlpLevel(int level) {
    const double y = scale_.y(level);
    svg_.line(plotLeft, y, plotLeft + plotWidth, y, "grid");
    svg_.line(plotLeft - 4, y, plotLeft, y, "tick");
    svg_.powerOfTwo(plotLeft - 7, y + 4, level);
  }

  // Binades: runs of columns whose values share one exponent, labelled by
  // it, with a dashed line where one binade meets the next.
  void paintBinades() {
    std::size_t runStart = 0;
    int boundaries = 0;
    auto oneExponent = [&](std::size_t i) {
      return cells_.columns[i].minExponent == cells_.columns[i].maxExponent;
    };
    for (std::size_t i = 1; i <= cells_.columns.size(); ++i) {
      const bool sameRun = i < cells_.columns.size() && oneExponent(i) && oneExponent(runStart) &&
                           cells_.columns[i].minExponent == cells_.columns[runStart].minExponent;
      if (sameRun) continue;
      labelBinade(runStart, i);
      if (i < cells_.columns.size() && ++boundaries <= 40) {
        const double x = columnLeft(i);
        svg_.line(x, stairTop_, x, stairTop_ + stairHeight, "binade");
      }
      runStart = i;
    }
  }

  void labelBinade(std::size_t first, std::size_t end) {
    const Column& c = cells_.columns[first];
    if (c.minExponent != c.maxExponent) return;
    const double x0 = columnLeft(first), x1 = columnRight(end - 1);
    const std::string e = numberText(static_cast<unsigned long long>(std::abs(c.minExponent)));
    const std::string sign = c.minExponent < 0 ? "\xE2\x88\x92" : "";
    std::string label;
    if (x1 - x0 >= 92) {
      label = "exponent " + sign + e;
    } else if (x1 - x0 >= 8.0 * static_cast<double>(e.size() + 1)) {
      label = sign + e;
    } else {
      return;
    }
    double y = scale_.y(c.firstLevel) - 6;
    if (y < stairTop_ + 12) y = scale_.y(c.firstLevel) + 15;
    svg_.text((x0 + x1) / 2, y, label, "bin", "middle");
  }

  double rowTop(int probe) const { return rowsTop_ + probe * (rowHeight + rowGap); }

  void paintRows() {
    for (int p = 0; p < probeCount; ++p) {
      svg_.text(plotLeft - 8, rowTop(p) + 15, probeLabels[p], "", "end");
      if (cells_.oneValueEach) {
        paintValueRow(p);
      } else {
        paintShareRow(p);
      }
      svg_.rect(plotLeft, rowTop(p), plotWidth, rowHeight, "frame");
      paintLegend(p);
    }
    paintValueGaps();
  }

  static Verdict onlyVerdict(const Column& c, int probe) {
    for (int v = 0; v < verdictKinds; ++v)
      if (c.counts.byProbe[probe][v] != 0) return static_cast<Verdict>(v);
    return Verdict::notWritten;
  }

  // Each value in its verdict's colour, runs of one verdict as one cell.
  void paintValueRow(int probe) {
    std::size_t runStart = 0;
    for (std::size_t i = 1; i <= cells_.columns.size(); ++i) {
      const Verdict v = onlyVerdict(cells_.columns[runStart], probe);
      if (i < cells_.columns.size() && onlyVerdict(cells_.columns[i], probe) == v) continue;
      svg_.rect(columnLeft(runStart), rowTop(probe), columnRight(i - 1) - columnLeft(runStart),
                rowHeight, verdictClasses[static_cast<int>(v)]);
      runStart = i;
    }
  }

  using Shares = std::array<long, verdictKinds>;  // heights in hundredths of a unit

  Shares sharesOf(const Column& c, int probe) const {
    Shares s{};
    const double total = static_cast<double>(c.counts.values);
    for (int v = 0; v < verdictKinds; ++v)
      s[v] = std::lround(rowHeight * 100.0 * static_cast<double>(c.counts.byProbe[probe][v]) / total);
    return s;
  }

  // Each column split from the top down into the share of every verdict;
  // neighbouring columns with the same split are drawn as one.
  void paintShareRow(int probe) {
    std::size_t runStart = 0;
    for (std::size_t i = 1; i <= cells_.columns.size(); ++i) {
      const Shares shares = sharesOf(cells_.columns[runStart], probe);
      if (i < cells_.columns.size() && sharesOf(cells_.columns[i], probe) == shares) continue;
      const double x0 = columnLeft(runStart), x1 = columnRight(i - 1);
      double y = rowTop(probe);
      for (int v = 0; v < verdictKinds; ++v) {
        if (shares[v] == 0) continue;
        const double h = static_cast<double>(shares[v]) / 100.0;
        svg_.rect(x0, y, x1 - x0, h, verdictClasses[v]);
        y += h;
      }
      runStart = i;
    }
  }

  void paintValueGaps() {
    if (!cells_.oneValueEach || plotWidth / static_cast<double>(range_.counts.values) < minWidthForGaps)
      return;
    std::string d;
    for (std::size_t i = 1; i < cells_.columns.size(); ++i) {
      d += 'M';
      appendNumber(d, columnLeft(i));
      d += ',';
      appendNumber(d, rowsTop_);
      d += 'v';
      appendNumber(d, rowsHeight);
    }
    if (!d.empty()) svg_.path(d, "gap");
  }

  // The counts of one probe's verdicts beside its row, each after a swatch
  // of its colour.
  void paintLegend(int probe) {
    svg_.out += "<g id=\"legend-r" + numberText(number_) + "-" + probeNames[probe] + "\">\n";
    double x = legendLeft;
    const double y = rowTop(probe) + 6;
    for (Verdict v : legendVerdicts[probe]) {
      svg_.rect(x, y, 10, 10, verdictClasses[static_cast<int>(v)]);
      const std::string label = legendLabel(range_.counts, probe, v);
      svg_.text(x + 14, y + 9, label, "count");
      x += legendItemWidth(label);
    }
    svg_.out += "</g>\n";
  }

  // Tick marks under the rows, labelled with x as the file prints it.
  void paintAxis() {
    const double y = rowsTop_ + rowsHeight;
    for (const Tick& tick : spacedTicks(candidateTicks())) {
      svg_.line(tick.x, y, tick.x, y + 5, "tick");
      svg_.text(tick.x, y + 17, tick.label, "mono", tick.anchor);
    }
    svg_.text(plotLeft + plotWidth / 2, y + 34,
              "x, by its place in the range (labels: x as the results file prints it)", "sub",
              "middle");
  }

  struct Tick {
    double x;
    std::string_view label;
    const char* anchor;
    double left() const { return anchor[0] == 's' ? x : anchor[0] == 'e' ? x - width() : x - width() / 2; }
    double right() const { return left() + width(); }
    double width() const { return monoCharWidth * static_cast<double>(label.size()); }
  };

  // Up to `maxTicks` evenly placed: at the middle of a value drawn alone,
  // at the edges of columns of many values.
  std::vector<Tick> candidateTicks() const {
    std::vector<Tick> ticks;
    const std::size_t n = hover_.columns.size();
    const std::size_t count = std::min<std::size_t>(n, maxTicks);
    for (std::size_t t = 0; t < count; ++t) {
      const std::size_t i = count == 1 ? 0 : (t * (n - 1) + (count - 1) / 2) / (count - 1);
      const Column& c = hover_.columns[i];
      if (hover_.oneValueEach) {
        ticks.push_back({(hoverLeft(i) + hoverRight(i)) / 2, c.firstX, "middle"});
      } else if (t + 1 == count) {
        ticks.push_back({hoverRight(i), c.lastX, "end"});
      } else {
        ticks.push_back({hoverLeft(i), c.firstX, t == 0 ? "start" : "middle"});
      }
    }
    return ticks;
  }

  // Drops ticks whose labels would touch their neighbour's, keeping the
  // first and the last.
  static std::vector<Tick> spacedTicks(const std::vector<Tick>& ticks) {
    constexpr double space = 10;
    std::vector<Tick> kept;
    for (std::size_t i = 0; i < ticks.size(); ++i) {
      const bool last = i + 1 == ticks.size();
      if (last) {
        while (kept.size() > 1 && kept.back().right() + space > ticks[i].left()) kept.pop_back();
        if (!kept.empty() && kept.back().right() + space > ticks[i].left()) continue;
      } else if (!kept.empty() && kept.back().right() + space > ticks[i].left()) {
        continue;
      }
      kept.push_back(ticks[i]);
    }
    return kept;
  }

  // A transparent column over both strips whose hover text is the value's
  // own lines, or for a column of many values what they hold.
  void paintHoverTexts() {
    const double height = rowsTop_ + rowsHeight - stairTop_;
    for (std::size_t i = 0; i < hover_.columns.size(); ++i) {
      svg_.openRect(hoverLeft(i), stairTop_, std::max(hoverRight(i) - hoverLeft(i), 0.01), height, "h");
      svg_.out += "><title>";
      appendEscaped(svg_.out, hoverText(i));
      svg_.out += "</title></rect>\n";
    }
  }

  std::string hoverText(std::size_t i) const {
    const Column& c = hover_.columns[i];
    const std::uint64_t first = hover_.firstIndex[i] + 1;
    std::string s;
    if (hover_.oneValueEach) {
      s = "value " + numberText(first) + " of " + numberText(range_.counts.values) + ", line " +
          numberText(static_cast<unsigned long long>(c.firstLine)) + "\n";
      std::string_view lines = range_.linesOfValue(i);
      if (!lines.empty() && lines.back() == '\n') lines.remove_suffix(1);
      s += lines;
      return s;
    }
    s = "values " + numberText(first) + " to " + numberText(first + c.counts.values - 1) + " of " +
        numberText(range_.counts.values) + ", lines " +
        numberText(static_cast<unsigned long long>(c.firstLine)) + " to " +
        numberText(static_cast<unsigned long long>(c.lastLine)) + "\nx from " + c.firstX + " to " +
        c.lastX + "\nexponent " + std::to_string(c.minExponent);
    if (c.maxExponent != c.minExponent) s += " to " + std::to_string(c.maxExponent);
    for (int p = 0; p < probeCount; ++p)
      s += std::string("\n") + probeNames[p] + ": " + countsText(c.counts, p);
    return s;
  }

  Svg& svg_;
  const RangeRecord& range_;
  std::size_t number_;
  double top_;
  ShownColumns hover_;  // the columns of the hover texts and the axis labels
  ShownColumns cells_;  // the columns of the strips
  double stairTop_, rowsTop_;
  UlpScale scale_;
};

// ---- The page -------------------------------------------------------------

void paintKey(Svg& svg, double y) {
  constexpr const char* meanings[verdictKinds] = {
      "greater: the sum is above x", "equal: the sum rounded back to x",
      "less: below x (a subnormal x: the sum is flushed to zero)",
      "not written (x3 only when x2 > x)"};
  double x = 20;
  for (int v = 0; v < verdictKinds; ++v) {
    svg.rect(x, y - 9, 11, 11, verdictClasses[v]);
    svg.rect(x, y - 9, 11, 11, "frame");
    svg.text(x + 16, y, meanings[v]);
    x += 16 + 0.92 * charWidth * static_cast<double>(std::string_view(meanings[v]).size()) + 22;
  }
}

std::size_t drawnRangeCount(const std::vector<RangeRecord>& ranges) {
  return static_cast<std::size_t>(
      std::count_if(ranges.begin(), ranges.end(), [](const RangeRecord& r) { return r.drawn; }));
}

}  // namespace

const char* verdictWord(Verdict v) {
  switch (v) {
    case Verdict::greater: return "greater";
    case Verdict::equal: return "equal";
    case Verdict::less: return "less";
    case Verdict::notWritten: break;
  }
  return "not written";
}

std::string countsText(const VerdictCounts& counts, int probe) {
  std::string s;
  for (Verdict v : legendVerdicts[probe]) {
    if (!s.empty()) s += ", ";
    s += numberText(counts.of(probe, v)) + " " + verdictWord(v);
  }
  return s;
}

std::vector<std::string> endingNotes(const FileEnding& ending) {
  std::vector<std::string> notes;
  const std::string last = numberText(static_cast<unsigned long long>(ending.lastLine));
  const std::string drawnTo =
      ending.lastWholeBlockLine == 0
          ? "No value block is whole."
          : "Drawn up to the last whole value block, which ends at line " +
                numberText(static_cast<unsigned long long>(ending.lastWholeBlockLine)) + ".";
  if (ending.kind == FileEnding::cutShort) {
    notes.push_back(ending.lastLineCut
                        ? "The file ends early, in the middle of line " + last + ". " + drawnTo
                        : "The file ends early, after line " + last + ". " + drawnTo);
  } else if (ending.kind == FileEnding::stopped) {
    notes.push_back(
        "The file has no closing line of hyphens: the run ended with a zero range end, or the "
        "file was cut after line " + last + ".");
  }
  return notes;
}

std::string drawPicture(std::string_view fileName, const std::vector<RangeRecord>& ranges,
                        const FileEnding& ending) {
  Svg body;
  std::uint64_t values = 0;
  for (const RangeRecord& r : ranges) values += r.counts.values;

  body.text(20, 30, std::string(fileName), "t");
  body.text(20, 50,
            numberText(ranges.size()) + (ranges.size() == 1 ? " range, " : " ranges, ") +
                numberText(values) + (values == 1 ? " value" : " values") +
                ". Each value x gets x1 = x + ULP(x), x2 = x + ULP(x)/2 and x3 = x + ULP(x)/4 "
                "in single precision.",
            "sub");
  paintKey(body, 74);
  double y = 96;
  std::vector<std::string> notes = endingNotes(ending);
  if (const std::size_t drawn = drawnRangeCount(ranges); drawn < ranges.size()) {
    notes.push_back("Ranges " + numberText(drawn + 1) + " to " + numberText(ranges.size()) +
                    " are not drawn; --summary counts them all.");
  }
  for (const std::string& note : notes) {
    body.text(20, y, note, "note");
    y += 18;
  }
  y += 8;

  for (std::size_t i = 0; i < ranges.size() && ranges[i].drawn; ++i) {
    if (ranges[i].counts.values == 0) {
      body.text(plotLeft, y + 20,
                "Range " + numberText(i + 1) + ": no values (the range's count was not positive)",
                "pt");
      y += emptyPanelHeight;
      continue;
    }
    PanelPainter(body, ranges[i], i + 1, y).paint();
    y += panelHeight;
  }
  if (ranges.empty()) {
    body.text(20, y + 20, "The file holds no range.", "pt");
    y += emptyPanelHeight;
  }

  const double pageWidth = pageWidthFor(ranges);
  Svg head;
  head.out = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<svg xmlns=\"http://www.w3.org/2000/svg\"";
  head.attribute("width", pageWidth);
  head.attribute("height", y);
  std::string viewBox = "0 0 ";
  appendNumber(viewBox, pageWidth);
  viewBox += ' ';
  appendNumber(viewBox, y);
  head.attribute("viewBox", viewBox);
  std::string& doc = head.out;
  doc += ">\n<title>";
  appendEscaped(doc, fileName);
  doc += "</title>\n<style>";
  doc += styleSheet;
  doc += "</style>\n";
  doc += definitions;
  doc += "<rect width=\"100%\" height=\"100%\" fill=\"#fff\"/>\n";
  doc += body.out;
  doc += "</svg>\n";
  return std::move(doc);
}

}  // namespace plot
