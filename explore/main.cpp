// ulpexplore: shows how single-precision numbers are spaced and how
// addition rounds near them, range by range, in a results file.
#include "explore/command_line.h"
#include "explore/driver.h"
#include "textio/report.h"
#include "textio/units.h"

int main(int argc, char** argv) {
  if (int status = explore::answerCommandLine(argc, argv); status >= 0) return status;
  // Before anything else, so that the control signals are blocked in this
  // thread before the control thread exists and before the first statement.
  textio::installConsoleControlHandler();
  if (const textio::Condition console = textio::setUpUnits()) textio::reportCondition(console);
  explore::runDialogue();
  textio::endRun();
}
