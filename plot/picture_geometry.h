// The picture's measures (in SVG user units, 1 = one pixel at 100%), its
// colour classes and its probe labels, shared by the page and its panels.
#pragma once

#include <cstddef>

#include "plot/results_reader.h"

namespace plot::geometry {

inline constexpr double minPageWidth = 1080;
inline constexpr double plotLeft = 130, plotWidth = 620;
inline constexpr double legendLeft = plotLeft + plotWidth + 16;
inline constexpr double panelTitleHeight = 46;
inline constexpr double stairHeight = 120, stairPad = 16, zeroBand = 16;
inline constexpr double stairToRows = 14;
inline constexpr double rowHeight = 22, rowGap = 6;
inline constexpr double axisHeight = 48, panelGap = 18;
inline constexpr double rowsHeight = probeCount * rowHeight + (probeCount - 1) * rowGap;
inline constexpr double panelHeight =
    panelTitleHeight + stairHeight + stairToRows + rowsHeight + axisHeight + panelGap;
inline constexpr double emptyPanelHeight = 34;
// A large range is drawn in at most this many columns (about one a pixel).
inline constexpr std::size_t maxShownColumns = 620;
// Values are parted by thin gaps when each is at least this wide.
inline constexpr double minWidthForGaps = 5;
// Narrower values are drawn as shares of columns.
inline constexpr double minValueWidth = 2;
inline constexpr int maxTicks = 6;
// Rough advances of a character of the 11-unit texts, for layout.
inline constexpr double charWidth = 6.3, monoCharWidth = 6.7;
// Labels of the ULP axis stand at least this far apart.
inline constexpr double minLabelSpacing = 16;

inline constexpr const char* probeLabels[probeCount] = {"x1 = x + ULP", "x2 = x + ULP/2",
                                                        "x3 = x + ULP/4"};
inline constexpr const char* probeNames[probeCount] = {"x1", "x2", "x3"};
inline constexpr const char* verdictClasses[verdictKinds] = {"g", "e", "l", "n"};

}  // namespace plot::geometry
