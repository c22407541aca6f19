// ulpexplore: shows how single-precision numbers are spaced and how
// addition rounds near them, range by range, in a results file.
#include "explore/driver.h"
#include "textio/report.h"
#include "textio/units.h"

int main() {
  // Before anything else, so that the control signals are blocked in this
  // thread before the control thread exists and before the first statement.
  textio::installConsoleControlHandler();
  textio::setUpUnits();
  explore::runDialogue();
  textio::endRun();
}
