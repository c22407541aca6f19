// The command-line answers of the program: --help, --version and the
// usage error for anything else.
#pragma once

namespace explore {

// With no arguments, returns -1: the program runs its dialogue.  With the
// one argument -h or --help (-V or --version), writes the usage text (the
// version line) to standard output and returns the exit status: 0, or 38
// when standard output cannot be written.  Any other arguments write the
// usage error to the error stream and return 2.
int answerCommandLine(int argc, const char* const* argv) noexcept;

}  // namespace explore
