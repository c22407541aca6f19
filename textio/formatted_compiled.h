// Compiled formats: a constant format and the types of a statement's items
// turned, at build time, into straight-line code.  Format control
// (textio/formatted/control.h: groups, repeats, reversion, the colon,
// where the statement stops) runs once in the compiler; at run time only the
// fields, the tabs and the record ends remain, in order, with no descriptor
// dispatch and no statement state.  Literals that follow one another are
// joined into one copy, and the texts of narrow numeric fields are reused
// when the same value comes again under the same request
// (textio/formatted/reuse.h).  This is the path the program takes for
// every statement of its own.  The interpreter of textio/formatted.h serves
// formats not known at build time, and is the reference that this path's
// records are checked against; both write their fields through
// textio/formatted/fields.h.
//
//   constexpr Format probeLine = descriptors::format({descriptors::A(), descriptors::P(1),
//                                                     descriptors::G(14, 7), descriptors::dollar()});
//   Condition c = compiledWrite<probeLine>(resultsUnit, std::string_view("x1:"), x1);
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <utility>

#include "textio/formatted.h"
#include "textio/units.h"

// The parts that the statement expands in line: format control (run by the
// compiler), the fields, the reuse caches and the record buffer they write
// into.  They are internal to the layer and open to this header alone; the
// unit itself (its handle, its state) stays out of reach.
#if defined(ULPX_TEXTIO_COMPILED_PATH)
#error "ULPX_TEXTIO_COMPILED_PATH is this header's own"
#endif
#define ULPX_TEXTIO_COMPILED_PATH 1
#include "textio/formatted/control.h"
#include "textio/formatted/fields.h"
#include "textio/formatted/reuse.h"
#include "textio/unit_records.h"
#undef ULPX_TEXTIO_COMPILED_PATH

namespace textio {

namespace compiled {

// One thing the statement does at run time, in the order it does it.
enum class StepKind : std::uint8_t {
  literal,         // characters of the plan's text: one literal or several in a row
  tab,             // the descriptor's column
  recordEnd,       // finish the record, go on with the next
  noTerminator,    // the record is left open
  characterField,  // item `item` through the descriptor
  realField,       // item `item` under scale factor `scale`
  integerField,    // item `item`, the width fixed or given with the item
  end,             // the statement ends normally: its record is finished
  fail,            // the statement ends with condition `message`
};

struct Step {
  StepKind kind = StepKind::end;
  std::uint16_t at = 0;    // the descriptor
  std::uint16_t item = 0;  // the item, for data fields
  std::int8_t scale = 0;
  message::Number message = message::none;
  std::uint16_t textStart = 0;  // a literal's characters in the plan's text
  std::uint16_t textLength = 0;
};

inline constexpr std::size_t maxSteps = 1024;
inline constexpr std::size_t maxText = 4096;

template <std::size_t N, std::size_t T>
struct Plan {
  std::array<Step, N> steps{};
  std::size_t count = 0;
  std::array<char, T> text{};
  std::size_t textCount = 0;
  constexpr void add(Step s) {
    if (count == N) throw "a compiled statement needs at most 1024 steps";
    steps[count++] = s;
  }
  // A literal's characters go to the text; right after another literal
  // they extend its step, since the second copy would start where the
  // first one ends.
  constexpr void addLiteral(std::uint16_t at, const char* chars, std::size_t length) {
    if (length > T - textCount) throw "a compiled statement holds at most 4096 literal characters";
    const bool joins = count > 0 && steps[count - 1].kind == StepKind::literal;
    if (!joins) add(Step{StepKind::literal, at, 0, 0, message::none, static_cast<std::uint16_t>(textCount), 0});
    for (std::size_t i = 0; i < length; ++i) text[textCount++] = chars[i];
    steps[count - 1].textLength = static_cast<std::uint16_t>(steps[count - 1].textLength + length);
  }
};

constexpr bool fits(DescriptorKind field, ItemRef::Kind item) {
  switch (field) {
    case DescriptorKind::characterField: return item == ItemRef::Kind::character;
    case DescriptorKind::realField: return item == ItemRef::Kind::single;
    default: return item == ItemRef::Kind::integer;
  }
}

constexpr StepKind fieldStep(DescriptorKind field) {
  switch (field) {
    case DescriptorKind::characterField: return StepKind::characterField;
    case DescriptorKind::realField: return StepKind::realField;
    default: return StepKind::integerField;
  }
}

// The steps of a whole statement whose items are all given, at build time:
// format control up to the statement's end or the condition that ends it.
template <std::size_t N>
consteval Plan<maxSteps, maxText> planStatement(const Format& format, const std::array<ItemRef::Kind, N>& kinds) {
  Plan<maxSteps, maxText> plan;
  formatted::FormatControl control(format);
  std::size_t item = 0;
  for (;;) {
    const formatted::ControlStep next = control.next(item < N);
    const auto at = static_cast<std::uint16_t>(next.at);
    switch (next.event) {
      case formatted::ControlEvent::literal: {
        const Descriptor& d = format.descriptors[next.at];
        plan.addLiteral(at, d.text, d.textLength);
        break;
      }
      case formatted::ControlEvent::tab: plan.add(Step{StepKind::tab, at}); break;
      case formatted::ControlEvent::recordEnd: plan.add(Step{StepKind::recordEnd, at}); break;
      case formatted::ControlEvent::noTerminator: plan.add(Step{StepKind::noTerminator, at}); break;
      case formatted::ControlEvent::field: {
        const DescriptorKind field = format.descriptors[next.at].kind;
        if (!fits(field, kinds[item])) {
          plan.add(Step{StepKind::fail, at, 0, 0, message::formatTypeMismatch});
          return plan;
        }
        plan.add(Step{fieldStep(field), at, static_cast<std::uint16_t>(item++), next.scale});
        break;
      }
      case formatted::ControlEvent::end:
        plan.add(Step{StepKind::end, at});
        return plan;
      case formatted::ControlEvent::noDataDescriptor:
        plan.add(Step{StepKind::fail, at, 0, 0, message::noDataDescriptorForItem});
        return plan;
    }
  }
}

// The plan cut to its length, so that only its steps are instantiated.
template <const Format& F, ItemRef::Kind... Kinds>
consteval auto exactPlan() {
  constexpr Plan<maxSteps, maxText> full =
      planStatement(F, std::array<ItemRef::Kind, sizeof...(Kinds)>{Kinds...});
  Plan<full.count, full.textCount> plan;
  for (std::size_t i = 0; i < full.count; ++i) plan.add(full.steps[i]);
  for (std::size_t i = 0; i < full.textCount; ++i) plan.text[i] = full.text[i];
  plan.textCount = full.textCount;
  return plan;
}

template <const Format& F, ItemRef::Kind... Kinds>
inline constexpr auto statementPlan = exactPlan<F, Kinds...>();

// A statement argument as the item it passes: texts (a literal, a
// std::string_view) as std::string_view; singles and 32-bit integers as
// they are.
// An integer with its field's run-time width (IntegerWithWidth) as it is.
template <typename T>
using ItemOf = std::conditional_t<std::is_arithmetic_v<T> || std::is_same_v<T, IntegerWithWidth>, T, std::string_view>;

// A character item whose length is part of its type: a literal passed as
// it is, so that its copy has a constant length.  A character array passed
// as an item must be such a literal: its text is all but its final NUL.
template <std::size_t N>
struct FixedText {
  // From the literal itself (N characters and the NUL), so that std::tuple
  // can hold one built from the item.
  constexpr FixedText(const char (&text)[N + 1]) noexcept : chars(text) {}
  const char* chars;
};

// How a statement holds an argument while it runs: a literal as its fixed
// text, anything else by reference (no copy of the items).
template <typename T>
struct HeldItem {
  using type = const T&;
};
template <std::size_t N>
struct HeldItem<char[N]> {
  using type = FixedText<N - 1>;
};

template <typename T>
constexpr ItemRef::Kind itemKindOf() {
  if constexpr (std::is_same_v<T, float>) {
    return ItemRef::Kind::single;
  } else if constexpr (std::is_same_v<T, std::int32_t> || std::is_same_v<T, IntegerWithWidth>) {
    return ItemRef::Kind::integer;
  } else {
    static_assert(std::is_same_v<T, std::string_view>, "an item is a text, a float or a std::int32_t");
    return ItemRef::Kind::character;
  }
}

// A real field whose request is known here: narrow ones through the cache
// of their request.
template <RealFieldSpec Request>
inline Condition realFieldOf(std::int32_t unit, RecordBuffer& record, const Descriptor& d, float value) noexcept {
  if constexpr (Request.width > formatted::maxReusedWidth) {
    return formatted::realField(unit, record, d, value, Request.scale);
  } else {
    constexpr auto width = static_cast<std::size_t>(Request.width);
    if (!makeRoom(record, width)) return formatted::unitCondition(unit, message::recordOverflow);
    formatted::editRealReusing<Request>(value, record.data + record.position);
    advance(record, width);
    return {};
  }
}

// An integer field, its width fixed or given with the item; narrow ones
// through the cache.
inline Condition integerFieldOf(std::int32_t unit, RecordBuffer& record, const Descriptor& d,
                                std::int32_t value, std::int32_t itemWidth) noexcept {
  const std::int32_t width = formatted::integerWidth(d, itemWidth);
  if (!formatted::allowedWidth(width)) return formatted::unitCondition(unit, message::badRunTimeWidth);
  if (width == 0 || width > formatted::maxReusedWidth) return formatted::integerField(unit, record, width, value);
  const auto length = static_cast<std::size_t>(width);
  if (!makeRoom(record, length)) return formatted::unitCondition(unit, message::recordOverflow);
  formatted::editIntegerReusing(value, width, record.data + record.position);
  advance(record, length);
  return {};
}

inline Condition characterField(std::int32_t unit, RecordBuffer& record, std::string_view text) noexcept {
  return formatted::place(unit, record, text.data(), text.size());
}

template <std::size_t N>
inline Condition characterField(std::int32_t unit, RecordBuffer& record, FixedText<N> text) noexcept {
  ULPX_ASSERT(std::char_traits<char>::length(text.chars) == N, "a character array item is a literal, all text");
  if (!makeRoom(record, N)) return formatted::unitCondition(unit, message::recordOverflow);
  std::memcpy(record.data + record.position, text.chars, N);
  advance(record, N);
  return {};
}

template <const Format& F, const auto& plan, std::size_t I, typename Items>
inline Condition runStep(std::int32_t unit, RecordBuffer& record, const Items& items) noexcept {
  constexpr Step S = plan.steps[I];
  constexpr const Descriptor& d = F.descriptors[S.at];
  if constexpr (S.kind == StepKind::literal) {
    if (!makeRoom(record, S.textLength)) return formatted::unitCondition(unit, message::recordOverflow);
    // The length is a constant here: the copy is a few moves.
    std::memcpy(record.data + record.position, plan.text.data() + S.textStart, S.textLength);
    advance(record, S.textLength);
    return {};
  } else if constexpr (S.kind == StepKind::tab) {
    formatted::tabTo(record, d);
    return {};
  } else if constexpr (S.kind == StepKind::recordEnd || S.kind == StepKind::end) {
    return finishRecord(unit, record);
  } else if constexpr (S.kind == StepKind::noTerminator) {
    record.noTerminator = true;
    return {};
  } else if constexpr (S.kind == StepKind::characterField) {
    return characterField(unit, record, std::get<S.item>(items));
  } else if constexpr (S.kind == StepKind::realField) {
    constexpr RealFieldSpec request{d.width, d.digits, d.exponentDigits, S.scale, true};
    return realFieldOf<request>(unit, record, d, std::get<S.item>(items));
  } else if constexpr (S.kind == StepKind::integerField) {
    const auto& item = std::get<S.item>(items);
    // A run-time width comes with its integer, and only there.
    if constexpr (d.widthWithItem) {
      static_assert(std::is_same_v<std::decay_t<decltype(item)>, IntegerWithWidth>,
                    "an I field of run-time width takes an IntegerWithWidth");
      return integerFieldOf(unit, record, d, item.value, item.width);
    } else {
      static_assert(std::is_same_v<std::decay_t<decltype(item)>, std::int32_t>,
                    "an I field of fixed width takes a std::int32_t");
      return integerFieldOf(unit, record, d, item, noFieldWidth);
    }
  } else {
    return formatted::unitCondition(unit, S.message);
  }
}

// The steps in order; the first condition ends the statement.
template <const Format& F, const auto& plan, typename Items, std::size_t... I>
inline Condition runPlan(std::int32_t unit, RecordBuffer& record, const Items& items,
                         std::index_sequence<I...>) noexcept {
  Condition condition;
  static_cast<void>((!(condition = runStep<F, plan, I>(unit, record, items)) && ...));
  return condition;
}

}  // namespace compiled

// One whole statement of the constant format F with these items (each a
// text, a float or a std::int32_t): the same records and the same condition
// as formattedWrite with the same items.
template <const Format& F, typename... Items>
Condition compiledWrite(std::int32_t unit, const Items&... items) noexcept {
  constexpr const auto& plan = compiled::statementPlan<F, compiled::itemKindOf<compiled::ItemOf<Items>>()...>;
  RecordBuffer* record = recordBuffer(unit);
  if (record == nullptr) return formatted::unitCondition(unit, message::recordOverflow);
  beginRecord(*record);
  return compiled::runPlan<F, plan>(unit, *record, std::tuple<typename compiled::HeldItem<Items>::type...>{items...},
                                    std::make_index_sequence<plan.count>{});
}

}  // namespace textio
