// Drawing the picture: the page head with the colour key and notes, then a
// panel per drawn range, each within its share of the picture's size.
#include "plot/svg_picture.h"

#include <algorithm>
#include <cmath>

#include "plot/panel_painter.h"
#include "plot/picture_geometry.h"
#include "plot/svg_writer.h"

namespace plot {

namespace {

using namespace geometry;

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

// The page is wide enough for the longest legend beside its row.
double pageWidthFor(const std::vector<RangeRecord>& ranges) {
  double width = minPageWidth;
  for (const RangeRecord& r : ranges) width = std::max(width, legendRightEdge(r) + 8);
  return std::ceil(width);
}

// What the head of the document takes at the most, before the body.
constexpr std::size_t headBytes = 4096;

// The panel of range `number`, as fine as fits in `room` bytes (or as
// coarse as a panel can be).
std::string panelWithin(const RangeRecord& range, std::size_t number, double top, std::size_t room) {
  PanelDetail detail = PanelDetail::finest();
  for (;;) {
    Svg panel;
    paintPanel(panel, range, number, top, detail);
    if (panel.out.size() <= room || detail.isCoarsest()) return std::move(panel.out);
    detail = detail.coarser();
  }
}

// The panels: each gets an even share of what the budget has left, so a
// panel that needs less leaves more to the ones after it.
double paintPanels(Svg& body, const std::vector<RangeRecord>& ranges, double y) {
  for (std::size_t i = 0; i < ranges.size(); ++i) {
    if (ranges[i].counts.values == 0) {
      body.text(plotLeft, y + 20,
                "Range " + numberText(i + 1) + ": no values (the range's count was not positive)",
                "pt");
      y += emptyPanelHeight;
      continue;
    }
    const std::size_t used = headBytes + body.out.size();
    const std::size_t left = pictureByteBudget > used ? pictureByteBudget - used : 0;
    body.out += panelWithin(ranges[i], i + 1, y, left / (ranges.size() - i));
    y += panelHeight;
  }
  return y;
}

}  // namespace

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

std::string drawPicture(std::string_view fileName, const Collector& collector, const FileEnding& ending) {
  const std::vector<RangeRecord>& ranges = collector.ranges();
  const std::uint64_t rangeCount = collector.rangeCount(), values = collector.valueCount();
  Svg body;
  body.text(20, 30, std::string(fileName), "t");
  body.text(20, 50,
            numberText(rangeCount) + (rangeCount == 1 ? " range, " : " ranges, ") +
                numberText(values) + (values == 1 ? " value" : " values") +
                ". Each value x gets x1 = x + ULP(x), x2 = x + ULP(x)/2 and x3 = x + ULP(x)/4 "
                "in single precision.",
            "sub");
  paintKey(body, 74);
  double y = 96;
  std::vector<std::string> notes = endingNotes(ending);
  if (ranges.size() < rangeCount) {
    notes.push_back("Ranges " + numberText(ranges.size() + 1) + " to " + numberText(rangeCount) +
                    " are not drawn; --summary counts them all.");
  }
  for (const std::string& note : notes) {
    body.text(20, y, note, "note");
    y += 18;
  }
  y += 8;
  y = paintPanels(body, ranges, y);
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
  appendEscaped(doc, fileName.substr(0, 1024));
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
