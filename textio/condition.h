// The outcome of one I/O operation of the text record layer.
#pragma once

#include <cstdint>

#include "textio/messages.h"

namespace textio {

// A condition raised by an I/O statement: the run-time message (none when
// nothing happened), the unit on which it arose, and the operating system's
// error code when one is attached (0 otherwise).  Statements return it; the
// program turns every one that holds a message into a report, so dropping
// one unread would lose an error.
struct [[nodiscard]] Condition {
  message::Number message = message::none;
  std::int32_t unit = 0;
  int osError = 0;

  constexpr explicit operator bool() const noexcept { return message != 0; }
};

// The unit numbers of the three streams.
inline constexpr std::int32_t consoleOutputUnit = -1;
inline constexpr std::int32_t consoleInputUnit = -4;
inline constexpr std::int32_t resultsUnit = 1;

}  // namespace textio
