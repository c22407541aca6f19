// List-directed output.
#pragma once

#include <cstddef>
#include <cstdint>

#include "textio/condition.h"
#include "textio/numedit.h"

namespace textio {

// The request of a single item: 1PG15.7E2 with zero in exponential form.
inline constexpr RealFieldSpec listSingleRequest{15, 7, 2, 1, false};

// The state of one list-directed output statement.
struct ListWriteState {
  std::int32_t unit = 0;
  std::int32_t column = 0;
  bool leadingBlankPending = true;
  enum class Kind : std::uint8_t { none, character, numeric } previousKind = Kind::none;
  Condition condition;  // the first condition met; later calls do nothing
};

// Each item returns the condition it met; the state keeps the first one,
// later items do nothing, and endListWrite returns it, so a statement may
// leave the items' results unread.
ListWriteState beginListWrite(std::int32_t unit);
Condition putCharacterItem(ListWriteState& state, const char* chars, std::size_t length);
Condition putSingleItem(ListWriteState& state, float value);
Condition endListWrite(ListWriteState& state);

// A whole statement without items: a record of one blank.
Condition listWriteWithoutItems(std::int32_t unit);

}  // namespace textio
