// The panel painter: a range's staircase, probe rows, legends, axis and
// hover boxes, from the columns that the panel's detail allows.
#include "plot/panel_painter.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <string>
#include <string_view>
#include <vector>

#include "plot/picture_geometry.h"

namespace plot {

namespace {

using namespace geometry;

// Appends one range's panel to the SVG text. A painter made for a single paintPanel call fixes its
// vertical positions and its level scale on construction, then writes each part in turn. It works
// from two sets of columns, one for the staircase and the rows, the other for the hover boxes and
// the axis labels. Both place values through the same mapping from index to x, so they line up
// even when one set is finer. legendRightEdge measures the legends without drawing them, using the
// same label and width helpers as the drawing.
std::string legendLabel(const VerdictCounts& counts, int probe, Verdict v) {
  return numberText(counts.of(probe, v)) + " " + verdictWord(v);
}

// Swatch, gap, text and the space before the next item.
double legendItemWidth(const std::string& label) {
  // The 14 is the offset at which paintLegend sets the text after its swatch, so the two must
  // change together. A label of 8 characters takes 14 + 50.4 + 12 = 76.4 units.
  return 14 + charWidth * static_cast<double>(label.size()) + 12;
}

// The vertical scale of the staircase.
class UlpScale {
 public:
  // The level that marks a zero ULP stays out of the bounds, since it gets its own band at the
  // bottom and would otherwise stretch the scale.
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
    // The bounds start crossed, so they are in order only once a nonzero level was met. Without
    // one, both become 0 and y() takes its equal-bounds branch.
    hasNonZero_ = low_ <= high_;
    if (!hasNonZero_) low_ = high_ = 0;
  }

  // SVG's y grows downwards, so the highest level lies nearest the top. For levels -10 to -2
  // without zeros, 120 - 32 = 88 units are usable, and level -4 lies at 16 + 88 * 2 / 8 = 38 below
  // the top. With zeros only 72 units are left, and the zero line lies at 112.
  double y(int level) const {
    if (level == zeroUlpLevel) return top_ + stairHeight - zeroBand / 2;
    const double usable = stairHeight - 2 * stairPad - (hasZero_ ? zeroBand : 0);
    // A single level would divide by zero below; it goes in the middle.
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
  PanelPainter(Svg& svg, const RangeRecord& range, std::size_t number, double top, const PanelDetail& detail)
      : svg_(svg), range_(range), number_(number), top_(top), hover_(hoverColumns(range, detail)),
        cells_(cellColumns(range, detail)),
        stairTop_(top + panelTitleHeight), rowsTop_(stairTop_ + stairHeight + stairToRows),
        scale_(cells_.columns, stairTop_) {}

  // Later elements cover earlier ones in SVG, so the hover boxes come last to lie over everything
  // the pointer should meet.
  void paint() {
    paintTitle();
    paintStaircase();
    paintRows();
    paintAxis();
    paintHoverTexts();
  }

 private:
  // Index 0 falls on the left edge of the plot and an index equal to the count on its right edge.
  // In a range of 4 values, index 1 gives 130 + 620 / 4 = 285. The range must hold at least one
  // value.
  double xOf(std::uint64_t index) const {
    return plotLeft + plotWidth * static_cast<double>(index) / static_cast<double>(range_.counts.values);
  }
  double columnLeft(std::size_t i) const { return xOf(cells_.firstIndex[i]); }
  // Computed from the index just after the column's last value, so a column that follows directly
  // starts at exactly this x.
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
      // The hover boxes can be finer than the strips; the subtitle then says how many of them show
      // a single value.
      if (hover_.oneValueEach) {
        sub += " (hover texts: each value)";
      } else if (hover_.valueBoxes > 0) {
        sub += " (hover texts: each of the first " + numberText(hover_.valueBoxes) + " values)";
      }
    }
    svg_.text(plotLeft, top_ + 36, sub, "sub");
  }

  // ULP(x) over the range: a step wherever it changes, binades named by
  // their exponent, the ULP axis in powers of two.
  void paintStaircase() {
    svg_.rect(plotLeft, stairTop_, plotWidth, stairHeight, "frame");
    paintUlpAxis();
    std::string path, area;
    // The height at which the line now ends; a vertical step is written only when the next column
    // starts elsewhere.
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
      // A column holding several levels gets its whole spread drawn as a vertical stroke at its
      // middle. With first -5, highest -3, lowest -6 and last -4, the line runs at -5 to the
      // middle, goes up to -3, down to -6, back to -4, and on to the right edge.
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
    // The area is the same line closed along the bottom of the frame. It is painted before the
    // binades and the line itself, which would otherwise be covered.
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
    // With 88 units for a span of 8, a level takes 11 units, so every second one is labelled to
    // keep labels 16 apart. A span of 0 is handled apart, as it would lead to a division by zero.
    const double perLevel = span == 0 ? 0 : (scale_.y(scale_.low()) - scale_.y(scale_.high())) / span;
    const int every = span == 0 ? 1 : std::max(1, static_cast<int>(std::ceil(minLabelSpacing / perLevel)));
    for (int level = scale_.high(); level >= scale_.low(); level -= every) {
      if (level != scale_.low() && (level - scale_.low()) * perLevel < minLabelSpacing) continue;
      labelUlpLevel(level);
    }
    // The loop meets the lowest level only when the span is a multiple of the step. With a span of
    // 9 and a step of 2 it ends one level short, so the lowest is labelled here.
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
    // Runs one past the last column so that the final run is closed too. A column with mixed
    // exponents joins no run: it stands alone and gets no label.
    for (std::size_t i = 1; i <= cells_.columns.size(); ++i) {
      const bool sameRun = i < cells_.columns.size() && oneExponent(i) && oneExponent(runStart) &&
                           cells_.columns[i].minExponent == cells_.columns[runStart].minExponent;
      if (sameRun) continue;
      labelBinade(runStart, i);
      // The end of the last column is no boundary and is not counted. After 40 lines only the
      // lines stop; labels are still placed where they fit.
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
    // The full wording needs 92 units. Below that the bare number is used if there are 8 units for
    // each digit and one more for a sign, so exponent 12 needs 24. Narrower runs stay unlabelled.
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
      // Drawn after the cells so that their fill does not cover the outline.
      svg_.rect(plotLeft, rowTop(p), plotWidth, rowHeight, "frame");
      paintLegend(p);
    }
    paintValueGaps();
  }

  // Meant for columns of one value, where the first verdict with a count is the only one. A probe
  // without any count is taken as not written.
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

  // Whole hundredths let neighbouring splits be compared exactly. One value of three gives 2200 /
  // 3, rounded to 733, drawn 7.33 high. Each share is rounded by itself, so their sum can miss the
  // row height by a few hundredths. The column must not be empty.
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
        // Also skips a verdict whose share rounded to nothing, such as 1 value in 5000 (0.44
        // hundredths).
        if (shares[v] == 0) continue;
        const double h = static_cast<double>(shares[v]) / 100.0;
        svg_.rect(x0, y, x1 - x0, h, verdictClasses[v]);
        y += h;
      }
      runStart = i;
    }
  }

  void paintValueGaps() {
    // With a plot 620 wide, gaps appear for up to 124 values.
    if (!cells_.oneValueEach || plotWidth / static_cast<double>(range_.counts.values) < minWidthForGaps)
      return;
    std::string d;
    for (std::size_t i = 1; i < cells_.columns.size(); ++i) {
      d += 'M';
      appendNumber(d, columnLeft(i));
      d += ',';
      appendNumber(d, rowsTop_);
      // The lowercase command is relative: each line runs down from the top of the first row
      // across all rows. One path holds every gap.
      d += 'v';
      appendNumber(d, rowsHeight);
    }
    if (!d.empty()) svg_.path(d, "gap");
  }

  // The counts of one probe's verdicts beside its row, each after a swatch
  // of its colour.
  void paintLegend(int probe) {
    // The range number and probe name together keep the id distinct between panels, as in
    // "legend-r2-x1".
    svg_.out += "<g id=\"legend-r" + numberText(number_) + "-" + probeNames[probe] + "\">\n";
    double x = legendLeft;
    const double y = rowTop(probe) + 6;
    for (Verdict v : verdictsOfProbe[probe]) {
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

  // The label is only a view, so a tick must not outlive the text it points to. The anchor's first
  // letter decides how the label extends: 10 characters take 67 units, and centred on 400 they
  // span 366.5 to 433.5.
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
      // Spreads the picks with rounding so that the first is column 0 and the last is column n -
      // 1. For 620 columns and 6 ticks, t = 1 gives 621 / 5 = 124 and t = 5 gives 3097 / 5 = 619.
      // A single tick is handled apart because count - 1 would be zero.
      const std::size_t i = count == 1 ? 0 : (t * (n - 1) + (count - 1) / 2) / (count - 1);
      const Column& c = hover_.columns[i];
      if (i < hover_.valueBoxes) {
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
      // The smallest width keeps a box from vanishing when its edges coincide.
      svg_.openRect(hoverLeft(i), stairTop_, std::max(hoverRight(i) - hoverLeft(i), 0.01), height, "h");
      svg_.out += "><title>";
      // The text needs escaping because verdict lines contain characters such as "<" and ">",
      // which would break the markup.
      appendEscaped(svg_.out, hoverText(i));
      svg_.out += "</title></rect>\n";
    }
  }

  std::string hoverText(std::size_t i) const {
    const Column& c = hover_.columns[i];
    // Indices count from 0, the text from 1. A column starting at index 4 with 4 values reads
    // "values 5 to 8".
    const std::uint64_t first = hover_.firstIndex[i] + 1;
    std::string s;
    if (i < hover_.valueBoxes) {
      s = "value " + numberText(first) + " of " + numberText(range_.counts.values) + ", line " +
          numberText(static_cast<unsigned long long>(c.firstLine)) + "\n";
      // The column number serves as the value number here, which holds because the leading boxes
      // have one value each.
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
  // Must stay declared after cells_ and stairTop_: members are initialised in order of
  // declaration, and the scale is built from both.
  UlpScale scale_;
};

}  // namespace

void paintPanel(Svg& svg, const RangeRecord& range, std::size_t number, double top, const PanelDetail& detail) {
  PanelPainter(svg, range, number, top, detail).paint();
}

// Has to advance exactly as paintLegend does, or the reported edge would no longer match the
// drawing. It includes the space after the last item.
double legendRightEdge(const RangeRecord& range) {
  double widest = 0;
  for (int p = 0; p < probeCount; ++p) {
    double legend = legendLeft;
    for (Verdict v : verdictsOfProbe[p]) legend += legendItemWidth(legendLabel(range.counts, p, v));
    widest = std::max(widest, legend);
  }
  return widest;
}

}  // namespace plot
