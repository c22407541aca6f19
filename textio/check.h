// Checked preconditions: ULPX_ASSERT(condition, "what must hold").
//
// Active in debug builds (NDEBUG not defined) and wherever ULPX_CHECKS is
// defined (the sanitizer build); free otherwise, so that the release sweep
// pays nothing for it.  A failed check names the file, line and contract on
// the error stream and aborts, which the sanitizers turn into a stack trace.
#pragma once

#if !defined(NDEBUG) || defined(ULPX_CHECKS)
#define ULPX_CHECKS_ACTIVE 1
#else
#define ULPX_CHECKS_ACTIVE 0
#endif

namespace textio {
[[noreturn]] void failCheck(const char* file, int line, const char* contract) noexcept;
}  // namespace textio

#if ULPX_CHECKS_ACTIVE
#define ULPX_ASSERT(condition, contract) \
  ((condition) ? static_cast<void>(0) : ::textio::failCheck(__FILE__, __LINE__, contract))
#else
#define ULPX_ASSERT(condition, contract) static_cast<void>(sizeof(!(condition)))
#endif
