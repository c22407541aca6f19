// ulpexplore-plot: draws a results file of ulpexplore as one SVG picture,
// or sums it up as text.
#include <cstdio>
#include <string>
#include <string_view>

#include "plot/collector.h"
#include "plot/output_file.h"
#include "plot/page/page_gatherer.h"
#include "plot/page/page_writer.h"
#include "plot/results_reader.h"
#include "plot/summary.h"
#include "plot/svg_picture.h"

#ifndef ULPX_VERSION
#error "ULPX_VERSION is set by the build from the project's version"
#endif

namespace {

constexpr int statusDrawn = 0;
constexpr int statusBadInput = 1;
constexpr int statusBadCommandLine = 2;
constexpr int statusNotWritten = 3;

constexpr const char* usageText =
    "Usage: ulpexplore-plot FILE.rez [-o OUT.svg] [--summary] [--html]\n"
    "       ulpexplore-plot --help | --version\n"
    "\n"
    "Draws a results file of ulpexplore as one SVG picture: a panel per range,\n"
    "with the staircase of ULP(x) on a log2 axis above one row each for\n"
    "x1 = x + ULP, x2 = x + ULP/2 and x3 = x + ULP/4, every value coloured by\n"
    "its verdict (greater, equal, less, not written).  Values too many to\n"
    "draw apart are drawn in columns that show each verdict's share.\n"
    "\n"
    "  -o OUT.svg   write the picture to OUT.svg (whole, or not at all)\n"
    "               instead of to standard output\n"
    "  --summary    print per range the count of values and of each probe's\n"
    "               verdicts; the picture is then written only with -o\n"
    "  --html       write an interactive HTML page instead (also when OUT\n"
    "               ends in .html): zoom down to each value and its lines\n"
    "\n"
    "A file that ends early is drawn up to its last whole value block, with a\n"
    "note in the picture and a warning naming the line.\n"
    "\n"
    "Exit status: 0 drawn (also when the file ends early); 1 not a results\n"
    "file, or unreadable; 2 bad command line; 3 the picture cannot be written.\n"
    "See ulpexplore-plot(1): man ulpexplore-plot\n";

struct Options {
  std::string input;
  std::string output;  // empty: standard output
  bool summary = false;
  bool html = false;  // the interactive page instead of the SVG picture
};

void complain(const std::string& text) { std::fprintf(stderr, "ulpexplore-plot: %s\n", text.c_str()); }

int badCommandLine(const std::string& text) {
  complain(text);
  std::fputs("Try 'ulpexplore-plot --help'.\n", stderr);
  return statusBadCommandLine;
}

int answer(const char* text) {
  const std::string problem = plot::writeStandardOutput(text);
  if (problem.empty()) return statusDrawn;
  complain(problem);
  return statusNotWritten;
}

// Returns -1 when the options are usable, else the exit status.
int parseOptions(int argc, char** argv, Options& options) {
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    if (arg == "--help") return answer(usageText);
    if (arg == "--version") return answer("ulpexplore-plot " ULPX_VERSION "\n");
    if (arg == "--summary") {
      options.summary = true;
    } else if (arg == "--html") {
      options.html = true;
    } else if (arg == "-o") {
      if (i + 1 == argc) return badCommandLine("-o needs a file name");
      options.output = argv[++i];
      if (options.output.empty()) return badCommandLine("-o needs a file name");
    } else if (arg.size() > 1 && arg[0] == '-') {
      return badCommandLine("unknown option " + std::string(arg));
    } else if (!options.input.empty()) {
      return badCommandLine("one results file at a time");
    } else {
      options.input = arg;
    }
  }
  if (options.input.empty()) return badCommandLine("no results file given");
  if (options.output.ends_with(".html")) options.html = true;
  return -1;
}

std::string place(const std::string& file, std::int64_t line) {
  return line > 0 ? file + ":" + std::to_string(line) : file;
}

void warnIfCut(const std::string& file, const plot::FileEnding& ending) {
  if (ending.kind != plot::FileEnding::cutShort) return;
  std::string text = place(file, ending.lastLine) + ": warning: the file ends early, ";
  text += ending.lastLineCut ? "in the middle of this line; " : "after this line; ";
  text += ending.lastWholeBlockLine == 0
              ? "it holds no whole value block"
              : "drawn up to the last whole value block, which ends at line " +
                    std::to_string(ending.lastWholeBlockLine);
  complain(text);
}

int run(const Options& options) {
  plot::Collector collector;
  plot::page::PageGatherer page;
  plot::page::BothSinks both(collector, page);
  plot::ResultsSink& sink = options.html ? static_cast<plot::ResultsSink&>(both) : collector;
  plot::FileEnding ending;
  plot::ReadFailure failure;
  if (!plot::readResultsFile(options.input, sink, ending, failure)) {
    complain(failure.line > 0 ? place(options.input, failure.line) + ": " + failure.message
                              : failure.message);
    return statusBadInput;
  }
  warnIfCut(options.input, ending);

  if (options.summary) {
    if (const std::string problem = plot::writeStandardOutput(plot::summaryText(collector.ranges()));
        !problem.empty()) {
      complain(problem);
      return statusNotWritten;
    }
    if (options.output.empty()) return statusDrawn;
  }
  const std::string picture = options.html
                                  ? plot::page::writePage(options.input, page, ending)
                                  : plot::drawPicture(options.input, collector.ranges(), ending);
  const std::string problem = options.output.empty()
                                  ? plot::writeStandardOutput(picture)
                                  : plot::replaceFile(options.output, picture);
  if (!problem.empty()) {
    complain(problem);
    return statusNotWritten;
  }
  return statusDrawn;
}

}  // namespace

int main(int argc, char** argv) {
  Options options;
  if (const int status = parseOptions(argc, argv, options); status >= 0) return status;
  return run(options);
}
