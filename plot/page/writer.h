// The interactive page of a results file: one HTML document holding its
// style, its script and its data, to be opened from the disk.
#pragma once

#include <string>
#include <string_view>

#include "plot/page/gatherer.h"
#include "plot/results_reader.h"

namespace plot::page {

// The document for what `gathered` holds of the file named `fileName`.
std::string writePage(std::string_view fileName, const PageGatherer& gathered,
                      const FileEnding& ending);

}  // namespace plot::page
