// The format interpreter: format control over any format, one whole
// statement per call.
#include "textio/formatted.h"

#include "textio/formatted/control.h"
#include "textio/formatted/fields.h"
#include "textio/unit_records.h"
#include "textio/units.h"

namespace textio {
namespace {

// One statement while it runs: where it writes, its format, and the items
// not yet transferred.
struct Statement {
  std::int32_t unit;
  RecordBuffer& record;
  const Descriptor* descriptors;
  const ItemRef* item;
  const ItemRef* itemsEnd;
};

// Transfers an item through the data edit descriptor, whose kind must fit
// the item's.  A run-time width is fetched here, at the moment the item is
// written.
Condition transfer(const Statement& s, const Descriptor& d, const ItemRef& item, std::int8_t scale) noexcept {
  switch (d.kind) {
    case DescriptorKind::characterField:
      if (item.kind != ItemRef::Kind::character) return formatted::unitCondition(s.unit, message::formatTypeMismatch);
      return formatted::place(s.unit, s.record, item.chars, item.length);
    case DescriptorKind::realField:
      if (item.kind != ItemRef::Kind::single) return formatted::unitCondition(s.unit, message::formatTypeMismatch);
      return formatted::realField(s.unit, s.record, d, item.single, scale);
    default:
      if (item.kind != ItemRef::Kind::integer) return formatted::unitCondition(s.unit, message::formatTypeMismatch);
      return formatted::integerFieldOf(s.unit, s.record, d, item.integer, item.fieldWidth);
  }
}

// Runs format control over the statement's items until the statement ends:
// normally, with its current record finished, or at the first condition.
Condition runFormatControl(Statement& s, formatted::FormatControl& control) noexcept {
  for (;;) {
    const formatted::ControlStep next = control.next(s.item != s.itemsEnd);
    const Descriptor& d = s.descriptors[next.at];
    Condition c;
    switch (next.event) {
      case formatted::ControlEvent::literal:
        c = formatted::place(s.unit, s.record, d.text, d.textLength);
        break;
      case formatted::ControlEvent::tab:
        formatted::tabTo(s.record, d);
        break;
      case formatted::ControlEvent::recordEnd:
        c = finishRecord(s.unit, s.record);
        break;
      case formatted::ControlEvent::noTerminator:
        s.record.noTerminator = true;
        break;
      case formatted::ControlEvent::field:
        c = transfer(s, d, *s.item++, next.scale);
        break;
      case formatted::ControlEvent::end:
        return finishRecord(s.unit, s.record);
      case formatted::ControlEvent::noDataDescriptor:
        return formatted::unitCondition(s.unit, message::noDataDescriptorForItem);
    }
    if (c) return c;
  }
}

}  // namespace

Condition formattedWrite(std::int32_t unit, const Format& format, std::span<const ItemRef> items) {
  RecordBuffer* record = recordBuffer(unit);
  if (record == nullptr) return formatted::unitCondition(unit, message::recordOverflow);
  beginRecord(*record);
  Statement s{unit, *record, format.descriptors.data(), items.data(), items.data() + items.size()};
  formatted::FormatControl control(format);
  return runFormatControl(s, control);
}

}  // namespace textio
