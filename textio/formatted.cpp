#include "textio/formatted.h"

#include <cstring>

#include "textio/numedit.h"
#include "textio/units.h"

namespace textio {
namespace {

constexpr int noDataDescriptorForItem = 105;
constexpr int formatTypeMismatch = 61;
constexpr int recordOverflow = 66;
constexpr int badRunTimeWidth = 68;
constexpr std::int32_t maxRunTimeWidth = 32767;
constexpr std::size_t minimalWidthScratch = 12;

struct OpenGroup {
  std::int32_t passesLeft;
  std::size_t bodyStart;
};

// The format state of the statement in progress.  One statement runs at a
// time: between its calls the program makes no other I/O call.
struct Statement {
  bool active = false;
  std::int32_t unit = 0;
  RecordBuffer* record = nullptr;
  const Format* format = nullptr;
  std::size_t at = 0;             // the descriptor being processed
  std::int32_t repeatsLeft = 0;   // of that descriptor; 0 = not yet begun
  std::size_t reversionPoint = 0;
  OpenGroup groups[maxGroupDepth] = {};
  int depth = 0;
  std::int8_t scale = 0;
  bool met = false;          // a data edit descriptor since the reversion point
  bool itemPending = false;  // this call's item is not yet transferred
  bool moreFollow = false;   // another item comes in a later call
  ItemRef item{};
  Condition condition;
};

Statement statement;

bool noItemRemains() noexcept { return !statement.itemPending && !statement.moreFollow; }

Condition unitCondition(int message) noexcept { return {message, statement.unit, 0}; }

void next() noexcept {
  ++statement.at;
  statement.repeatsLeft = 0;
}

// ---------------------------------------------------------------------------
// Fields

// Room for `length` more characters at the current position, or 66.
Condition room(std::size_t length) noexcept {
  if (makeRoom(*statement.record, length)) return {};
  return unitCondition(recordOverflow);
}

Condition place(const char* chars, std::size_t length) noexcept {
  if (Condition c = room(length)) return c;
  placeCharacters(*statement.record, chars, length);
  return {};
}

char* here() noexcept { return statement.record->data + statement.record->position; }

Condition characterField(const ItemRef& item) noexcept { return place(item.chars, item.length); }

Condition realField(const Descriptor& d, const ItemRef& item) noexcept {
  auto width = static_cast<std::size_t>(d.width);
  if (Condition c = room(width)) return c;
  RealFieldSpec spec{d.width, d.digits, d.exponentDigits, statement.scale, true};
  editReal(item.single, spec, here());  // a field of asterisks is written like any other
  advance(*statement.record, width);
  return {};
}

// Width 0 is minimal width: the integer edited in 12 columns, leading
// blanks dropped.
Condition integerField(std::int32_t width, const ItemRef& item) noexcept {
  if (width == 0) {
    char scratch[minimalWidthScratch];
    editInteger(item.integer, minimalWidthScratch, scratch);
    std::size_t first = 0;
    while (first + 1 < minimalWidthScratch && scratch[first] == ' ') ++first;
    return place(scratch + first, minimalWidthScratch - first);
  }
  if (Condition c = room(static_cast<std::size_t>(width))) return c;
  editInteger(item.integer, width, here());
  advance(*statement.record, static_cast<std::size_t>(width));
  return {};
}

bool kindFits(DescriptorKind field, ItemRef::Kind item) noexcept {
  switch (field) {
    case DescriptorKind::characterField:
      return item == ItemRef::Kind::character;
    case DescriptorKind::realField:
      return item == ItemRef::Kind::single;
    default:
      return item == ItemRef::Kind::integer;
  }
}

// Transfers this call's item through the data edit descriptor.  A run-time
// width is fetched here, at the moment the item is written.
Condition transfer(const Descriptor& d) noexcept {
  const ItemRef& item = statement.item;
  statement.itemPending = false;
  statement.met = true;
  if (!kindFits(d.kind, item.kind)) return unitCondition(formatTypeMismatch);
  switch (d.kind) {
    case DescriptorKind::characterField:
      return characterField(item);
    case DescriptorKind::realField:
      return realField(d, item);
    default: {
      std::int32_t width = d.widthSource != nullptr ? d.widthSource() : d.width;
      if (width < 0 || width > maxRunTimeWidth) return unitCondition(badRunTimeWidth);
      return integerField(width, item);
    }
  }
}

// ---------------------------------------------------------------------------
// Format control

enum class Step { goOn, pause, end };

struct Outcome {
  Step step;
  Condition condition;
};

constexpr Outcome goOn{Step::goOn, {}};
constexpr Outcome endHere{Step::end, {}};

Outcome failed(Condition c) noexcept { return {Step::end, c}; }

Outcome finishThen(Step step) noexcept {
  Condition c = finishRecord(statement.unit, *statement.record);
  return c ? failed(c) : Outcome{step, {}};
}

void groupStart(const Descriptor& d) noexcept {
  statement.groups[statement.depth++] = OpenGroup{d.repeat, statement.at + 1};
  if (statement.depth == 1) {
    // Format end reverts to the last outermost group begun; only data edit
    // descriptors from there on can take the items that remain.
    statement.reversionPoint = statement.at;
    statement.met = false;
  }
  next();
}

void groupEnd() noexcept {
  OpenGroup& innermost = statement.groups[statement.depth - 1];
  if (innermost.passesLeft <= 1) {
    --statement.depth;
    next();
  } else {
    --innermost.passesLeft;
    statement.at = innermost.bodyStart;
    statement.repeatsLeft = 0;
  }
}

Outcome recordEnds(const Descriptor& d) noexcept {
  for (std::int32_t i = 0; i < d.repeat; ++i) {
    if (Condition c = finishRecord(statement.unit, *statement.record)) return failed(c);
  }
  next();
  return goOn;
}

Outcome dataField(const Descriptor& d) noexcept {
  if (statement.repeatsLeft == 0) statement.repeatsLeft = d.repeat;
  if (noItemRemains()) return finishThen(Step::end);
  if (!statement.itemPending) return {Step::pause, {}};  // resumes here with the next item
  if (Condition c = transfer(d)) return failed(c);
  if (--statement.repeatsLeft == 0) next();
  return goOn;
}

Outcome formatEnd() noexcept {
  if (noItemRemains()) return finishThen(Step::end);
  if (!statement.met) return failed(unitCondition(noDataDescriptorForItem));
  statement.at = statement.reversionPoint;
  statement.repeatsLeft = 0;
  return finishThen(Step::goOn);
}

Outcome processDescriptor(const Descriptor& d) noexcept {
  RecordBuffer& record = *statement.record;
  switch (d.kind) {
    case DescriptorKind::formatStart:
      statement.reversionPoint = statement.at;
      statement.met = false;
      next();
      return goOn;
    case DescriptorKind::groupStart:
      groupStart(d);
      return goOn;
    case DescriptorKind::groupEnd:
      groupEnd();
      return goOn;
    case DescriptorKind::literal:
      if (Condition c = place(d.text, d.textLength)) return failed(c);
      next();
      return goOn;
    case DescriptorKind::scaleFactor:
      statement.scale = static_cast<std::int8_t>(d.width);
      next();
      return goOn;
    case DescriptorKind::tab:
      record.position = static_cast<std::size_t>(d.width - 1);  // nothing written; blanks stay blanks
      next();
      return goOn;
    case DescriptorKind::recordEnd:
      return recordEnds(d);
    case DescriptorKind::noTerminator:
      record.noTerminator = true;
      next();
      return goOn;
    case DescriptorKind::colon:
      if (noItemRemains()) return finishThen(Step::end);
      next();
      return goOn;
    case DescriptorKind::characterField:
    case DescriptorKind::realField:
    case DescriptorKind::integerField:
      return dataField(d);
    case DescriptorKind::formatEnd:
      return formatEnd();
  }
  return failed(unitCondition(noDataDescriptorForItem));
}

Condition runFormatControl() noexcept {
  for (;;) {
    Outcome outcome = processDescriptor(statement.format->descriptors[statement.at]);
    if (outcome.step == Step::goOn) continue;
    if (outcome.step == Step::end) {
      statement.active = false;
      statement.condition = outcome.condition;
    }
    return outcome.condition;
  }
}

void takeItem(const ItemRef* item) noexcept {
  statement.itemPending = item != nullptr;
  statement.moreFollow = item != nullptr && item->moreFollow;
  if (item != nullptr) statement.item = *item;
}

}  // namespace

Condition formattedWriteFirst(std::int32_t unit, const Format& format, const ItemRef* first) {
  statement = Statement{};
  statement.unit = unit;
  statement.record = recordBuffer(unit);
  if (statement.record == nullptr) {
    statement.condition = unitCondition(recordOverflow);
    return statement.condition;
  }
  statement.format = &format;
  statement.active = true;
  beginRecord(*statement.record);
  takeItem(first);
  return runFormatControl();
}

Condition formattedWriteNext(const ItemRef& item) {
  if (!statement.active) return statement.condition;
  takeItem(&item);
  return runFormatControl();
}

Condition formattedWrite(std::int32_t unit, const Format& format, std::initializer_list<ItemRef> items) {
  if (items.size() == 0) return formattedWriteFirst(unit, format, nullptr);
  const ItemRef* last = items.end() - 1;
  Condition outcome;
  for (const ItemRef* item = items.begin(); item != items.end() && !outcome; ++item) {
    ItemRef passed = *item;
    passed.moreFollow = item != last;
    outcome = item == items.begin() ? formattedWriteFirst(unit, format, &passed) : formattedWriteNext(passed);
  }
  return outcome;
}

}  // namespace textio
