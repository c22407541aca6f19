// The format interpreter: format control over any format, one statement at
// a time, its state kept between the calls of the statement.
#include "textio/formatted.h"

#include "textio/format_control.h"
#include "textio/formatted_fields.h"
#include "textio/formatted_testing.h"
#include "textio/units.h"

namespace textio {
namespace {


// The statement in progress, kept between its calls.  One statement runs
// at a time: between its calls the program makes no other I/O call.  The
// items of a call are not kept: a call returns early only once its items
// are used.
struct Statement {
  bool active = false;
  std::int32_t unit = 0;
  RecordBuffer* record = nullptr;
  const Descriptor* descriptors = nullptr;
  FormatControl control;
  bool moreFollow = false;  // more items come in later calls
  Condition condition;
};

Statement statement;

// The record buffer of the last unit asked for: statements follow one
// another on the same unit, and a unit's RecordBuffer stays where it is
// for the whole run (only the characters it points to move as it grows).
std::int32_t cachedUnit = 0;
RecordBuffer* cachedRecord = nullptr;

RecordBuffer* recordOf(std::int32_t unit) noexcept {
  if (cachedRecord == nullptr || unit != cachedUnit) {
    cachedRecord = recordBuffer(unit);
    cachedUnit = unit;
  }
  return cachedRecord;
}

Condition unitCondition(message::Number message) noexcept { return fields::unitCondition(statement.unit, message); }

// Transfers an item through the data edit descriptor, whose kind must fit
// the item's.  A run-time width is fetched here, at the moment the item is
// written.
Condition transfer(RecordBuffer& record, const Descriptor& d, const ItemRef& item, std::int8_t scale) noexcept {
  const std::int32_t unit = statement.unit;
  switch (d.kind) {
    case DescriptorKind::characterField:
      if (item.kind != ItemRef::Kind::character) return unitCondition(message::formatTypeMismatch);
      return fields::place(unit, record, item.chars, item.length);
    case DescriptorKind::realField:
      if (item.kind != ItemRef::Kind::single) return unitCondition(message::formatTypeMismatch);
      return fields::realField(unit, record, d, item.single, scale);
    default:
      if (item.kind != ItemRef::Kind::integer) return unitCondition(message::formatTypeMismatch);
      return fields::integerFieldOf(unit, record, d, item.integer);
  }
}

// The statement ends: its current record is finished, unless a condition
// ended it first.
Condition endStatement(RecordBuffer& record, Condition condition) noexcept {
  if (!condition) condition = finishRecord(statement.unit, record);
  statement.active = false;
  statement.condition = condition;
  return condition;
}

// Runs format control over this call's items [item, itemsEnd) until they
// are used and the next data edit descriptor is reached (the call returns,
// to resume there), or until the statement ends.
Condition runFormatControl(const ItemRef* item, const ItemRef* const itemsEnd) noexcept {
  RecordBuffer& record = *statement.record;
  const std::int32_t unit = statement.unit;
  FormatControl& control = statement.control;
  for (;;) {
    const ControlStep next = control.next(item != itemsEnd || statement.moreFollow);
    const Descriptor& d = statement.descriptors[next.at];
    Condition c;
    switch (next.event) {
      case ControlEvent::literal:
        c = fields::place(unit, record, d.text, d.textLength);
        break;
      case ControlEvent::tab:
        fields::tabTo(record, d);
        break;
      case ControlEvent::recordEnd:
        c = finishRecord(unit, record);
        break;
      case ControlEvent::noTerminator:
        record.noTerminator = true;
        break;
      case ControlEvent::field:
        if (item == itemsEnd) return {};  // resumes here with the next call's item
        c = transfer(record, d, *item++, next.scale);
        control.fieldDone();
        break;
      case ControlEvent::end:
        return endStatement(record, {});
      case ControlEvent::noDataDescriptor:
        return endStatement(record, unitCondition(message::noDataDescriptorForItem));
    }
    if (c) return endStatement(record, c);
  }
}

// Starts a statement: the format state reset, a new record begun.
Condition startStatement(std::int32_t unit, const Format& format, bool moreFollow) noexcept {
  statement.active = false;
  statement.unit = unit;
  statement.condition = {};
  statement.record = recordOf(unit);
  if (statement.record == nullptr) {
    statement.condition = unitCondition(message::recordOverflow);
    return statement.condition;
  }
  statement.descriptors = format.descriptors.data();
  statement.control = FormatControl(format);
  statement.moreFollow = moreFollow;
  statement.active = true;
  beginRecord(*statement.record);
  return {};
}

}  // namespace

namespace formattedtesting {

Condition formattedWriteFirst(std::int32_t unit, const Format& format, const ItemRef* first, bool moreFollow) {
  if (Condition c = startStatement(unit, format, first != nullptr && moreFollow)) return c;
  return first != nullptr ? runFormatControl(first, first + 1) : runFormatControl(nullptr, nullptr);
}

Condition formattedWriteNext(const ItemRef& item, bool moreFollow) {
  if (!statement.active) return statement.condition;
  statement.moreFollow = moreFollow;
  return runFormatControl(&item, &item + 1);
}

}  // namespace formattedtesting

// All items in one call: the statement runs without returning between its
// items.
Condition formattedWrite(std::int32_t unit, const Format& format, std::initializer_list<ItemRef> items) {
  if (Condition c = startStatement(unit, format, false)) return c;
  return runFormatControl(items.begin(), items.end());
}

}  // namespace textio
