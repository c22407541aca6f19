// For the browser test: the interactive page of a results file with a
// detail budget of a few bytes, so that a small file shows where the detail
// stops.  Usage: small_budget_page IN.rez OUT.html BUDGET
#include <cstdio>
#include <string>

#include "plot/output_file.h"
#include "plot/page/gatherer.h"
#include "plot/page/writer.h"

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fputs("usage: small_budget_page IN.rez OUT.html BUDGET\n", stderr);
    return 2;
  }
  plot::page::PageGatherer gathered(std::stoul(argv[3]));
  plot::FileEnding ending;
  plot::ReadFailure failure;
  if (!plot::readResultsFile(argv[1], gathered, ending, failure)) {
    std::fprintf(stderr, "%s\n", failure.message.c_str());
    return 1;
  }
  const std::string problem = plot::writeOutputFile(argv[2], plot::page::writePage(argv[1], gathered, ending));
  if (!problem.empty()) std::fprintf(stderr, "%s\n", problem.c_str());
  return problem.empty() ? 0 : 1;
}
