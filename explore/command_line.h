// The two command-line answers of the program: --help and --version.
#pragma once

namespace explore {

// When the first argument is --help or --version, writes the usage text or
// the version line to standard output and returns the exit status (0, or 38
// when standard output cannot be written); otherwise returns -1 and the
// program runs its dialogue, ignoring any other arguments.
int answerCommandLine(int argc, const char* const* argv) noexcept;

// The texts themselves, for the tests.
const char* usageText() noexcept;
const char* versionText() noexcept;

}  // namespace explore
