// The interactive page of a results file: one HTML document holding its
// style, its script and its data, to be opened from the disk.
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "plot/page/gatherer.h"
#include "plot/results_reader.h"

namespace plot::page {

// Where the document goes, a piece at a time.
using PageOutput = std::function<void(std::string_view piece)>;

// The document written as the file is read: its head at once, then the
// values' encoded lines as the gatherer makes them, then the rest once the
// file is read, so that the lines are never held whole.
class PageStream final : public LinesSink {
 public:
  explicit PageStream(PageOutput output);
  void linesMade(std::string_view bytes) override;
  void finish(std::string_view fileName, const PageGatherer& gathered, const FileEnding& ending);

 private:
  static constexpr std::size_t piece = std::size_t{1} << 20;
  void flush();

  PageOutput output_;
  std::string pending_, raw_;  // text to write; lines not yet in text
  std::size_t at_ = 0;  // how far the page's own text is written
};

// The document for what `gathered` holds (its held lines) of the file named
// `fileName`, as one text.
std::string writePage(std::string_view fileName, const PageGatherer& gathered,
                      const FileEnding& ending);

}  // namespace plot::page
