// Format-directed output: the format interpreter and the program's formats.
#pragma once

#include <cstddef>
#include <cstdint>

#include "textio/condition.h"

namespace textio {

// One output item of a statement.
struct ItemRef {
  enum class Kind : std::uint8_t { character, single, integer };
  Kind kind;
  const char* chars = nullptr;  // character item
  std::size_t length = 0;       // character item
  float single = 0.0f;
  std::int32_t integer = 0;
  bool moreFollow = false;  // another item of the same statement follows in a later call
};

struct Format;  // a constant descriptor table (defined with the interpreter)

Condition formattedWriteFirst(std::int32_t unit, const Format& format, const ItemRef* first);
Condition formattedWriteNext(const ItemRef& item);

}  // namespace textio
