// The picture of a results file: one self-contained SVG document, a panel
// per drawn range with the ULP staircase above the three probe rows, never
// larger than `pictureByteBudget`.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "plot/collector.h"
#include "plot/results_reader.h"

namespace plot {

// The most bytes a picture takes, whatever the file: the panels share it,
// each drawn as finely as its share allows.
constexpr std::size_t pictureByteBudget = 1900000;

// The document for what `collector` gathered of the file named `fileName`.
std::string drawPicture(std::string_view fileName, const Collector& collector, const FileEnding& ending);

// The notes on how the file ended, empty for a file with its closing line.
std::vector<std::string> endingNotes(const FileEnding& ending);

}  // namespace plot
