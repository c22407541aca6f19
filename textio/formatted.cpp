// The format interpreter: format control over any format, one statement at
// a time, its state kept between the calls of the statement.
#include "textio/formatted.h"

#include <cstring>

#include "textio/formatted_fields.h"
#include "textio/units.h"

namespace textio {
namespace {

using fields::noDataDescriptorForItem;
using fields::formatTypeMismatch;
using fields::recordOverflow;

struct OpenGroup {
  std::int32_t passesLeft;
  std::size_t bodyStart;
};

// The format state of the statement in progress, kept between its calls.
// One statement runs at a time: between its calls the program makes no
// other I/O call.  The items of a call are not kept: a call returns early
// only once its items are used.
struct Statement {
  bool active = false;
  std::int32_t unit = 0;
  RecordBuffer* record = nullptr;
  const Descriptor* descriptors = nullptr;
  std::size_t at = 0;            // the descriptor being processed
  std::int32_t repeatsLeft = 0;  // of that descriptor; 0 = not yet begun
  std::size_t reversionPoint = 0;
  int depth = 0;
  std::int8_t scale = 0;
  bool met = false;         // a data edit descriptor since the reversion point
  bool moreFollow = false;  // more items come in later calls
  Condition condition;
  OpenGroup groups[maxGroupDepth];  // the open groups, 0 to depth - 1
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

Condition unitCondition(int message) noexcept { return fields::unitCondition(statement.unit, message); }

// Transfers an item through the data edit descriptor, whose kind must fit
// the item's.  A run-time width is fetched here, at the moment the item is
// written.
Condition transfer(RecordBuffer& record, const Descriptor& d, const ItemRef& item, std::int8_t scale) noexcept {
  const std::int32_t unit = statement.unit;
  switch (d.kind) {
    case DescriptorKind::characterField:
      if (item.kind != ItemRef::Kind::character) return unitCondition(formatTypeMismatch);
      return fields::place(unit, record, item.chars, item.length);
    case DescriptorKind::realField:
      if (item.kind != ItemRef::Kind::single) return unitCondition(formatTypeMismatch);
      return fields::realField(unit, record, d, item.single, scale);
    default:
      if (item.kind != ItemRef::Kind::integer) return unitCondition(formatTypeMismatch);
      return fields::integerFieldOf(unit, record, d, item.integer);
  }
}

// ---------------------------------------------------------------------------
// Format control

// Group start: a new innermost group.  Format end reverts to the last
// outermost group begun; only data edit descriptors from there on can take
// the items that remain.
void groupStart(const Descriptor& d, std::size_t at, bool& met) noexcept {
  statement.groups[statement.depth++] = OpenGroup{d.repeat, at + 1};
  if (statement.depth == 1) {
    statement.reversionPoint = at;
    met = false;
  }
}

// Group end: the next descriptor, after the group or at the start of its
// body for another pass.
std::size_t groupEnd(std::size_t at) noexcept {
  OpenGroup& innermost = statement.groups[statement.depth - 1];
  if (innermost.passesLeft <= 1) {
    --statement.depth;
    return at + 1;
  }
  --innermost.passesLeft;
  return innermost.bodyStart;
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
// to resume there), or until the statement ends.  The position in the
// format is kept in locals while it runs, out of reach of the characters
// stored into the record, and saved when the call returns early.
Condition runFormatControl(const ItemRef* item, const ItemRef* const itemsEnd) noexcept {
  RecordBuffer& record = *statement.record;
  const Descriptor* const descriptors = statement.descriptors;
  const bool moreFollow = statement.moreFollow;
  std::size_t at = statement.at;
  std::int32_t repeatsLeft = statement.repeatsLeft;
  std::int8_t scale = statement.scale;
  bool met = statement.met;
  auto noItemRemains = [&] { return item == itemsEnd && !moreFollow; };
  for (;;) {
    const Descriptor& d = descriptors[at];
    switch (d.kind) {
      case DescriptorKind::formatStart:
        statement.reversionPoint = at;
        met = false;
        ++at;
        break;
      case DescriptorKind::groupStart:
        groupStart(d, at, met);
        ++at;
        break;
      case DescriptorKind::groupEnd:
        at = groupEnd(at);
        break;
      case DescriptorKind::literal:
        if (Condition c = fields::place(statement.unit, record, d.text, d.textLength)) return endStatement(record, c);
        ++at;
        break;
      case DescriptorKind::scaleFactor:
        scale = static_cast<std::int8_t>(d.width);
        ++at;
        break;
      case DescriptorKind::tab:
        fields::tabTo(record, d);
        ++at;
        break;
      case DescriptorKind::recordEnd:
        for (std::int32_t i = 0; i < d.repeat; ++i) {
          if (Condition c = finishRecord(statement.unit, record)) return endStatement(record, c);
        }
        ++at;
        break;
      case DescriptorKind::noTerminator:
        record.noTerminator = true;
        ++at;
        break;
      case DescriptorKind::colon:
        if (noItemRemains()) return endStatement(record, {});
        ++at;
        break;
      case DescriptorKind::characterField:
      case DescriptorKind::realField:
      case DescriptorKind::integerField:
        if (repeatsLeft == 0) repeatsLeft = d.repeat;
        if (noItemRemains()) return endStatement(record, {});
        if (item == itemsEnd) {  // resumes here with the next call's item
          statement.at = at;
          statement.repeatsLeft = repeatsLeft;
          statement.scale = scale;
          statement.met = met;
          return {};
        }
        met = true;
        if (Condition c = transfer(record, d, *item++, scale)) return endStatement(record, c);
        if (--repeatsLeft == 0) ++at;
        break;
      case DescriptorKind::formatEnd:
        if (noItemRemains()) return endStatement(record, {});
        if (!met) return endStatement(record, unitCondition(noDataDescriptorForItem));
        at = statement.reversionPoint;
        repeatsLeft = 0;
        if (Condition c = finishRecord(statement.unit, record)) return endStatement(record, c);
        break;
      default:
        return endStatement(record, unitCondition(noDataDescriptorForItem));
    }
  }
}

// Starts a statement: the format state reset, a new record begun.
Condition startStatement(std::int32_t unit, const Format& format, bool moreFollow) noexcept {
  statement.active = false;
  statement.unit = unit;
  statement.condition = {};
  statement.record = recordOf(unit);
  if (statement.record == nullptr) {
    statement.condition = unitCondition(recordOverflow);
    return statement.condition;
  }
  statement.descriptors = format.descriptors.data();
  statement.at = 0;
  statement.repeatsLeft = 0;
  statement.reversionPoint = 0;
  statement.depth = 0;
  statement.scale = 0;
  statement.met = false;
  statement.moreFollow = moreFollow;
  statement.active = true;
  beginRecord(*statement.record);
  return {};
}

}  // namespace

Condition formattedWriteFirst(std::int32_t unit, const Format& format, const ItemRef* first) {
  if (Condition c = startStatement(unit, format, first != nullptr && first->moreFollow)) return c;
  return first != nullptr ? runFormatControl(first, first + 1) : runFormatControl(nullptr, nullptr);
}

Condition formattedWriteNext(const ItemRef& item) {
  if (!statement.active) return statement.condition;
  statement.moreFollow = item.moreFollow;
  return runFormatControl(&item, &item + 1);
}

// All items in one call: the statement runs without returning between its
// items.
Condition formattedWrite(std::int32_t unit, const Format& format, std::initializer_list<ItemRef> items) {
  if (Condition c = startStatement(unit, format, false)) return c;
  return runFormatControl(items.begin(), items.end());
}

}  // namespace textio
