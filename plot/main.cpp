// ulpexplore-plot: draws a results file of ulpexplore as one SVG picture or
// one interactive HTML page, or sums it up as text.
#include <cstdio>
#include <new>
#include <string>
#include <string_view>

#include "layout/quoted_argument.h"
#include "plot/collector.h"
#include "plot/output_file.h"
#include "plot/page/gatherer.h"
#include "plot/page/writer.h"
#include "plot/results_reader.h"
#include "plot/summary.h"
#include "plot/svg_picture.h"

#ifndef ULPX_VERSION
#error "ULPX_VERSION is set by the build from the project's version"
#endif

namespace {

// main ends with one of these four statuses. parseOptions returns -1 for "go on and run", so a
// status must stay non-negative or main would take it for that. helpText repeats the numbers for
// the user.
constexpr int statusDrawn = 0;
constexpr int statusBadInput = 1;
constexpr int statusBadCommandLine = 2;
constexpr int statusNotWritten = 3;

// Must end in exactly one line end, because badCommandLine cuts the last character off before it
// prints the text.
constexpr const char* usageLine =
    "Usage: ulpexplore-plot [-o OUT.svg] [--summary] [--html] FILE.rez | -\n";

#ifdef _WIN32
// A macro and not a constant, because helpText takes it in by joining adjacent string literals,
// which a `const char*` cannot do.
#define ULPX_MANUAL_POINTER "See the manual page in ulpexplore-plot.txt, beside ulpexplore-plot.exe.\n"
#else
#define ULPX_MANUAL_POINTER "See ulpexplore-plot(1): man ulpexplore-plot\n"
#endif

constexpr const char* helpText =
    "Usage: ulpexplore-plot [-o OUT.svg] [--summary] [--html] FILE.rez | -\n"
    "       ulpexplore-plot -h | --help | -V | --version\n"
    "\n"
    "Draws a results file of ulpexplore as one SVG picture: a panel per range,\n"
    "with the staircase of ULP(x) on a log2 axis above one row each for\n"
    "x1 = x + ULP, x2 = x + ULP/2 and x3 = x + ULP/4, every value coloured by\n"
    "its verdict (greater, equal, less, not written).  Values too many to\n"
    "draw apart are drawn in columns that show each verdict's share.\n"
    "FILE.rez is - for standard input; -- ends the options.\n"
    "\n"
    "  -o OUT.svg     write the picture to OUT.svg instead of to standard\n"
    "                 output (-o - is standard output): a file is replaced\n"
    "                 whole or not at all and keeps its owner and permissions,\n"
    "                 a device or FIFO is written into\n"
    "  --summary      print per range the count of values and of each probe's\n"
    "                 verdicts; the picture is then written only with -o\n"
    "  --html         write an interactive HTML page instead (also when OUT\n"
    "                 ends in .html): zoom down to each value and its lines\n"
    "  --detail-budget BYTES\n"
    "                 the page's bytes of values' lines (default 10485760,\n"
    "                 at most that); past them the page reads the file itself\n"
    "  -h, --help     print this text\n"
    "  -V, --version  print the version\n"
    "\n"
    "The picture stays under 2 MB and the program under 32 MiB of memory for\n"
    "any file: the first 64 ranges are drawn, the others counted.  A file that\n"
    "ends early is drawn up to its last whole value block, with a note in the\n"
    "picture and a warning naming the line.\n"
    "\n"
    "Exit status: 0 drawn (also when the file ends early); 1 not a results\n"
    "file, unreadable, or out of memory; 2 bad command line, or OUT is the\n"
    "results file; 3 the picture cannot be written.\n" ULPX_MANUAL_POINTER;

// What the program writes of the file: the SVG picture, or the interactive
// page, which gathers the file on its own beside the picture's collector.
enum class Output { picture, page };

struct Options {
  std::string input;  // "-": standard input
  std::string output;  // empty: standard output
  bool outputGiven = false;  // -o was given, also as "-o -" (standard output)
  bool summary = false;
  Output kind = Output::picture;
  std::size_t detailBudget = plot::page::detailBudget;
  bool answered = false;  // --help or --version was answered
  int answerStatus = statusDrawn;
};

void complain(const std::string& text) { plot::writeErrorLine("ulpexplore-plot: " + text); }

// The program's answer to --help or --version.
void answer(Options& options, const char* text) {
  // Set before the write, so that parsing stops after the answer even when writing it fails; the
  // failure then shows only in `answerStatus`, 3 in place of 0.
  options.answered = true;
  const std::string problem = plot::writeStandardOutput(text);
  if (problem.empty()) return;
  complain(problem);
  options.answerStatus = statusNotWritten;
}

// Digits only, at most the page's default budget.
bool readDetailBudget(const std::string& value, std::size_t& budget) {
  std::size_t n = 0;
  for (const char c : value) {
    if (c < '0' || c > '9') return false;
    n = n * 10 + static_cast<std::size_t>(c - '0');
    if (n > plot::page::detailBudget) return false;
  }
  budget = n;
  return !value.empty();
}

// What an option does; `value` is its argument when it takes one.  Returns
// an empty text, or what is wrong with the command line.
using OptionAction = std::string (*)(Options& options, const std::string& value);

struct OptionRule {
  const char* shortForm;  // "" when there is none
  const char* longForm;   // "" when there is none
  const char* valueName;  // what it takes, for "needs ...": nullptr for nothing
  OptionAction action;
};

// Every option of the program, one row each; an output mode is a row that
// sets `kind`.
constexpr OptionRule optionRules[] = {
    {"-h", "--help", nullptr, [](Options& o, const std::string&) { answer(o, helpText); return std::string(); }},
    {"-V", "--version", nullptr,
     [](Options& o, const std::string&) { answer(o, "ulpexplore-plot " ULPX_VERSION "\n"); return std::string(); }},
    {"-o", "", "a file name",
     [](Options& o, const std::string& value) {
       if (value.empty()) return std::string("option '-o' needs a file name");
       if (o.outputGiven) return std::string("option '-o' given twice");
       o.outputGiven = true;
       // "-" is standard output, as it is standard input for the results
       // file; a file of that name is "./-".
       if (value != "-") o.output = value;
       return std::string();
     }},
    {"", "--summary", nullptr, [](Options& o, const std::string&) { o.summary = true; return std::string(); }},
    {"", "--html", nullptr, [](Options& o, const std::string&) { o.kind = Output::page; return std::string(); }},
    {"", "--detail-budget", "a number of bytes", [](Options& o, const std::string& value) {
       if (!readDetailBudget(value, o.detailBudget))
         return "option '--detail-budget' takes a number of bytes up to " + std::to_string(plot::page::detailBudget) +
                ", not '" + value + "'";
       o.kind = Output::page;
       return std::string();
     }},
};

// Compares whole arguments, so "-oOUT.svg" and "--html=x" match no row. An empty argument must not
// get here: it would equal the "" of a missing form, first that of the -o row. parseOptions hands
// empty arguments to takeOperand instead.
const OptionRule* ruleFor(std::string_view argument) {
  for (const OptionRule& rule : optionRules)
    if (argument == rule.shortForm || argument == rule.longForm) return &rule;
  return nullptr;
}

int badCommandLine(const std::string& text) {
  complain(text);
  plot::writeErrorLine(std::string_view(usageLine).substr(0, std::string_view(usageLine).size() - 1));
  return statusBadCommandLine;
}

// Takes the input file's name (not an option).
std::string takeOperand(Options& options, const std::string& argument) {
  if (!options.input.empty())
    return "unexpected argument " + layout::quotedArgument(argument) + ": one results file at a time";
  if (argument.empty()) return "an empty file name";
  options.input = argument;
  return {};
}

// Returns -1 when the options are usable, else the exit status.
int parseOptions(int argc, char** argv, Options& options) {
  bool optionsEnded = false;
  for (int i = 1; i < argc && !options.answered; ++i) {
    const std::string argument = argv[i];
    std::string problem;
    if (optionsEnded || argument == "-" || argument.empty() || argument[0] != '-') {
      problem = takeOperand(options, argument);
    } else if (argument == "--") {
      optionsEnded = true;
    } else if (const OptionRule* rule = ruleFor(argument); rule == nullptr) {
      problem = "unknown option " + layout::quotedArgument(argument);
    } else if (rule->valueName != nullptr && i + 1 == argc) {
      problem = "option '" + argument + "' needs " + rule->valueName;
    } else {
      problem = rule->action(options, rule->valueName != nullptr ? argv[++i] : "");
    }
    if (!problem.empty()) return badCommandLine(problem);
  }
  if (options.answered) return options.answerStatus;
  if (options.input.empty()) return badCommandLine("no results file given");
  if (options.summary && options.outputGiven && options.output.empty())
    return badCommandLine("--summary and '-o -' would both write to standard output");
  if (options.output.ends_with(".html")) options.kind = Output::page;
  return -1;
}

std::string place(const std::string& file, std::int64_t line) {
  return line > 0 ? file + ":" + std::to_string(line) : file;
}

// The input as messages name it.
std::string inputName(const Options& options) {
  return options.input == "-" ? "(standard input)" : options.input;
}

// Only warns: the exit status stays that of the rest of the run.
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

// The summary, written range by range as the file is read, in pieces of
// about this size.
constexpr std::size_t summaryPiece = 1 << 16;

// Collects range summaries and writes them in pieces, so a file of many ranges does not pile up
// its whole summary in memory. The caller must flush once more at the end for the last, smaller
// piece.
class SummaryOutput {
 public:
  void add(std::uint64_t number, const plot::RangeRecord& range) {
    plot::appendRangeSummary(pending_, number, range);
    // The result can be dropped here, since `problem_` keeps it and the final flush returns it.
    if (pending_.size() >= summaryPiece) flush();
  }
  // An empty text, or why the summary could not be written.
  std::string flush() {
    // After the first failure nothing more is written, and later pieces are discarded, so the
    // first problem is the one reported.
    if (problem_.empty() && !pending_.empty()) problem_ = plot::writeStandardOutput(pending_);
    pending_.clear();
    return problem_;
  }

 private:
  std::string pending_, problem_;
};

class DroppedLines final : public plot::page::LinesSink {
 public:
  void linesMade(std::string_view) override {}
};

bool readInput(const Options& options, plot::ResultsSink& sink, plot::FileEnding& ending,
               plot::ReadFailure& failure) {
  if (options.input != "-") return plot::readResultsFile(options.input, sink, ending, failure);
  plot::prepareStandardInput();
  return plot::readResults(stdin, sink, ending, failure);
}

int run(const Options& options) {
  if (!options.output.empty()) {
    const plot::OutputCheck check = plot::checkOutput(options.output, options.input);
    if (check.verdict == plot::OutputCheck::isTheInput) return badCommandLine(check.message);
    if (check.verdict != plot::OutputCheck::usable) {
      complain(check.message);
      return statusNotWritten;
    }
  }
  SummaryOutput summary;
  plot::Collector collector([&](std::uint64_t number, const plot::RangeRecord& range) {
    if (options.summary) summary.add(number, range);
  });
  // The page goes out as it is made; without a page to write its lines
  // are dropped.
  const bool writesPage = options.kind == Output::page && !(options.summary && !options.outputGiven);
  plot::OutputStream out(options.output);
  plot::page::PageStream stream([&](std::string_view piece) { out.write(piece); });
  DroppedLines dropped;
  plot::page::PageGatherer page(options.detailBudget, writesPage ? static_cast<plot::page::LinesSink*>(&stream) : &dropped);
  plot::page::BothSinks both(collector, page);
  // The page needs the picture's collector only for --summary.
  plot::ResultsSink& sink = options.kind == Output::picture ? static_cast<plot::ResultsSink&>(collector)
                            : options.summary                ? static_cast<plot::ResultsSink&>(both)
                                                             : page;
  plot::FileEnding ending;
  plot::ReadFailure failure;
  const std::string name = inputName(options);
  if (!readInput(options, sink, ending, failure)) {
    out.discard();
    summary.flush();
    complain(failure.line > 0 ? place(name, failure.line) + ": " + failure.message : failure.message);
    return statusBadInput;
  }
  collector.finish();
  warnIfCut(name, ending);
  if (const std::string problem = summary.flush(); !problem.empty()) {
    complain(problem);
    return statusNotWritten;
  }
  if (!writesPage) out.discard();
  if (options.summary && !options.outputGiven) return statusDrawn;

  std::string problem;
  if (options.kind == Output::page) {
    stream.finish(name, page, ending);
    problem = out.commit();
  } else {
    const std::string picture = plot::drawPicture(name, collector, ending);
    problem = options.output.empty() ? plot::writeStandardOutput(picture)
                                     : plot::writeOutputFile(options.output, picture);
  }
  if (!problem.empty()) {
    complain(problem);
    return statusNotWritten;
  }
  return statusDrawn;
}

}  // namespace

int main(int argc, char** argv) {
  try {
    Options options;
    // Status 0 ends the program here too: that is --help or --version answered.
    if (const int status = parseOptions(argc, argv, options); status >= 0) return status;
    return run(options);
  } catch (const std::bad_alloc&) {
    // Nothing is left to undo: a temporary file is removed where it failed.
    plot::writeErrorLine("ulpexplore-plot: out of memory");
    // Shares status 1 with unreadable input. The message above is a literal passed directly, as
    // complain would have to build a new string just when memory has run out.
    return statusBadInput;
  }
}
