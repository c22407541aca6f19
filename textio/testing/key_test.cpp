// The key test on its own (textio/testing/key_test.h).
#include "textio/testing/key_test.h"

#include "textio/platform/platform.h"
#include "textio/units/terminal.h"

namespace textio {

bool keyPending() {
  const platform::Handle console = units::consoleDevice();
  return console != platform::noHandle && platform::consoleKeyPending(console);
}

}  // namespace textio
