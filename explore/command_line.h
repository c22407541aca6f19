// The command-line answers of the program: --help, --version and the
// usage error for anything else.
#pragma once

namespace explore {

// With no arguments (or only --), returns -1: the program runs its
// dialogue.  Read in order, -h or --help (-V or --version) writes the usage
// text (the version line) to standard output and returns the exit status:
// 0, or 38 when standard output cannot be written.  An unknown option or
// any other argument met first writes one line naming it and the usage
// line to the error stream, and returns 2.
int answerCommandLine(int argc, const char* const* argv) noexcept;

}  // namespace explore
