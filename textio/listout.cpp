// List-directed output: items laid out on lines of at most listLineLength characters.
#include "textio/listout.h"

#include <algorithm>

#include "textio/output_unit.h"
#include "textio/unit_records.h"
#include "textio/numedit.h"
#include "textio/units.h"

namespace textio {
namespace {

constexpr std::int32_t singleFieldWidth = listSingleRequest.width;

std::int32_t room(const ListWriteState& state) noexcept { return listLineLength - state.column; }

// The record being built lives in the unit's record buffer; state.column is
// its current position.
Condition placeOnLine(ListWriteState& state, RecordBuffer& record, const char* chars, std::size_t length) noexcept {
  record.position = static_cast<std::size_t>(state.column);
  if (!makeRoom(record, length)) return {message::recordOverflow, state.unit, 0};
  placeCharacters(record, chars, length);
  state.column += static_cast<std::int32_t>(length);
  return {};
}

Condition placeBlank(ListWriteState& state, RecordBuffer& record) noexcept {
  static constexpr char blank = ' ';
  return placeOnLine(state, record, &blank, 1);
}

void startRecord(ListWriteState& state, RecordBuffer& record) noexcept {
  beginRecord(record);
  state.column = 0;
  state.leadingBlankPending = true;
  state.previousKind = ListWriteState::Kind::none;
}

// A list-directed record always ends with its terminator.
Condition finishLine(ListWriteState& state, RecordBuffer& record) noexcept {
  record.highWater = static_cast<std::size_t>(state.column);  // trailing blanks included
  record.noTerminator = false;
  Condition c = finishRecord(state.unit, record);
  startRecord(state, record);
  return c;
}

// Keeps the first condition: later calls of the statement do nothing.
Condition remember(ListWriteState& state, Condition c) noexcept {
  if (c) state.condition = c;
  return c;
}

// The unit's record buffer, looked up by item (two comparisons in line), so
// that the statement's state holds nothing of the unit's own.
RecordBuffer* recordOf(ListWriteState& state) noexcept {
  OutputUnit* target = outputUnit(state.unit);
  RecordBuffer* record = target != nullptr ? ownRecord(*target) : nullptr;
  if (record == nullptr) static_cast<void>(remember(state, {message::recordOverflow, state.unit, 0}));
  return record;
}

// A text that does not fit the rest of the line goes to a new record, after
// its leading blank; one longer than a whole line is split over as many
// records as it needs, each with its leading blank.  A record that holds
// nothing but its leading blank is not finished first: that would write a
// record of one blank that no item asked for.
Condition placeLongText(ListWriteState& state, RecordBuffer& record, const char* chars, std::size_t length) noexcept {
  bool onlyLeadingBlank = state.column == 1 && state.previousKind == ListWriteState::Kind::none;
  if (state.column > 0 && !onlyLeadingBlank) {
    if (Condition c = finishLine(state, record)) return c;
  }
  for (;;) {
    if (state.column == 0) {
      if (Condition c = placeBlank(state, record)) return c;
      state.leadingBlankPending = false;
    }
    auto rest = static_cast<std::size_t>(std::max(room(state), 0));
    if (length <= rest) return placeOnLine(state, record, chars, length);
    if (Condition c = placeOnLine(state, record, chars, rest)) return c;
    chars += rest;
    length -= rest;
    if (Condition c = finishLine(state, record)) return c;
  }
}

Condition placeText(ListWriteState& state, RecordBuffer& record, const char* chars, std::size_t length) noexcept {
  auto fits = [&] { return room(state) >= 0 && length <= static_cast<std::size_t>(room(state)); };
  if (state.leadingBlankPending && fits() && room(state) > 1) {
    if (Condition c = placeBlank(state, record)) return c;
    state.leadingBlankPending = false;
  }
  if (state.previousKind == ListWriteState::Kind::numeric && room(state) > 0) {
    if (Condition c = placeBlank(state, record)) return c;
  }
  if (fits()) return placeOnLine(state, record, chars, length);
  return placeLongText(state, record, chars, length);
}

}  // namespace

ListWriteState beginListWrite(std::int32_t unit) {
  ListWriteState state;
  state.unit = unit;
  if (RecordBuffer* record = recordOf(state)) startRecord(state, *record);
  return state;
}

Condition putCharacterItem(ListWriteState& state, const char* chars, std::size_t length) {
  if (state.condition) return state.condition;
  RecordBuffer* record = recordOf(state);
  if (record == nullptr) return state.condition;
  Condition c = placeText(state, *record, chars, length);
  state.previousKind = ListWriteState::Kind::character;
  return remember(state, c);
}

Condition putSingleItem(ListWriteState& state, float value) {
  if (state.condition) return state.condition;
  RecordBuffer* record = recordOf(state);
  if (record == nullptr) return state.condition;
  if (room(state) < singleFieldWidth && state.column > 0) {
    if (Condition c = finishLine(state, *record)) return remember(state, c);
  }
  record->position = static_cast<std::size_t>(state.column);
  if (!makeRoom(*record, singleFieldWidth)) return remember(state, {message::recordOverflow, state.unit, 0});
  // The field's own leading blanks separate it from what stands before it,
  // and serve as the record's leading blank.
  editReal(value, listSingleRequest, record->data + record->position);
  advance(*record, singleFieldWidth);
  state.column += singleFieldWidth;
  state.leadingBlankPending = false;
  state.previousKind = ListWriteState::Kind::numeric;
  return {};
}

Condition endListWrite(ListWriteState& state) {
  if (state.condition) return state.condition;
  RecordBuffer* record = recordOf(state);
  if (record == nullptr) return state.condition;
  if (state.column == 0 && state.leadingBlankPending) {
    if (Condition c = placeBlank(state, *record)) return remember(state, c);
  }
  return remember(state, finishLine(state, *record));
}

// The statement in one call, so that its state never leaves this function
// and the steps fold to placing the blank and finishing the record.
Condition listWriteWithoutItems(std::int32_t unit) {
  ListWriteState state = beginListWrite(unit);
  return endListWrite(state);
}

}  // namespace textio
