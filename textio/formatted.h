// Format-directed output: the format interpreter and the program's formats.
//
// A format is a constant table of edit descriptors built at compile time
// with the helpers of namespace fmt; nothing is parsed while the program
// runs.  A statement is one formattedWriteFirst call, then one
// formattedWriteNext call per further item:
//
//   // S17: "x: ", x, fraction(x), exponent(x), ulp
//   ItemRef label = characterItem("x: ", true);
//   formattedWriteFirst(resultsUnit, programFormats::s17, &label);
//   formattedWriteNext(singleItem(x, true));
//   formattedWriteNext(singleItem(fraction, true));
//   formattedWriteNext(integerItem(exponent, true));  // width: expDigitsWidth()
//   formattedWriteNext(singleItem(ulp));              // the last item ends it
// or, more simply, with every item at once (the moreFollow flags are set
// by position):
//   formattedWrite(resultsUnit, programFormats::s17,
//                  {characterItem("x: "), singleItem(x), singleItem(fraction),
//                   integerItem(exponent), singleItem(ulp)});
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <string_view>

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

constexpr ItemRef characterItem(std::string_view text, bool moreFollow = false) noexcept {
  return ItemRef{ItemRef::Kind::character, text.data(), text.size(), 0.0f, 0, moreFollow};
}
constexpr ItemRef singleItem(float value, bool moreFollow = false) noexcept {
  return ItemRef{ItemRef::Kind::single, nullptr, 0, value, 0, moreFollow};
}
constexpr ItemRef integerItem(std::int32_t value, bool moreFollow = false) noexcept {
  return ItemRef{ItemRef::Kind::integer, nullptr, 0, 0.0f, value, moreFollow};
}

// A width that the program supplies at the moment its item is written.
using WidthFunction = std::int32_t (*)() noexcept;

enum class DescriptorKind : std::uint8_t {
  formatStart,     // (
  formatEnd,       // )
  groupStart,      // r(
  groupEnd,        // )
  literal,         // "text"
  scaleFactor,     // kP
  characterField,  // A
  realField,       // Gw.d[Ee]
  integerField,    // Iw, w fixed or from a WidthFunction; 0 = minimal width
  tab,             // Tn
  recordEnd,       // r/
  noTerminator,    // $
  colon,           // :
};

struct Descriptor {
  DescriptorKind kind = DescriptorKind::formatEnd;
  std::int32_t repeat = 1;          // r: group passes, data fields, record ends
  std::int32_t width = 0;           // w; the column n of T; k of P
  std::int16_t digits = 0;          // d of G
  std::int16_t exponentDigits = 0;  // e of G, 0 when not given
  const char* text = nullptr;       // literal characters
  std::uint16_t textLength = 0;
  WidthFunction widthSource = nullptr;  // run-time w (integer fields)
};

inline constexpr std::size_t maxFormatDescriptors = 40;
inline constexpr int maxGroupDepth = 8;

// An immutable format: format start, the descriptors, format end.
struct Format {
  std::array<Descriptor, maxFormatDescriptors> descriptors{};
  std::size_t count = 0;
};

// Builders for formats in the notation of the statement table:
//   (/, A, 1P, G14.7)  is  fmt::format({fmt::slash(), fmt::A(), fmt::P(1), fmt::G(14, 7)})
//   (71("-"))          is  fmt::format({fmt::group(71), fmt::lit("-"), fmt::endGroup()})
// A malformed format does not compile (the builder throws during constant
// evaluation).
namespace fmt {

constexpr Descriptor lit(std::string_view text) {
  if (text.size() > 65535) throw "a literal holds at most 65535 characters";
  Descriptor d{DescriptorKind::literal};
  d.text = text.data();
  d.textLength = static_cast<std::uint16_t>(text.size());
  return d;
}
constexpr Descriptor group(std::int32_t repeat = 1) {
  if (repeat < 1) throw "a group is passed at least once";
  Descriptor d{DescriptorKind::groupStart};
  d.repeat = repeat;
  return d;
}
constexpr Descriptor endGroup() { return Descriptor{DescriptorKind::groupEnd}; }
constexpr Descriptor P(std::int32_t k) {
  if (k < -128 || k > 127) throw "the scale factor is an 8-bit value";
  Descriptor d{DescriptorKind::scaleFactor};
  d.width = k;
  return d;
}
constexpr Descriptor A() { return Descriptor{DescriptorKind::characterField}; }
constexpr Descriptor G(std::int32_t w, std::int16_t d, std::int16_t e = 0) {
  if (w < 1 || d < 0 || e < 0) throw "Gw.d needs w >= 1, d >= 0, e >= 0";
  Descriptor g{DescriptorKind::realField};
  g.width = w;
  g.digits = d;
  g.exponentDigits = e;
  return g;
}
constexpr Descriptor I(std::int32_t w) {
  if (w < 0 || w > 32767) throw "Iw needs 0 <= w <= 32767";
  Descriptor d{DescriptorKind::integerField};
  d.width = w;
  return d;
}
// (The function is not checked here: whether an external function's
// address is null is not a constant expression in every build.)
constexpr Descriptor I(WidthFunction source) {
  Descriptor d{DescriptorKind::integerField};
  d.widthSource = source;
  return d;
}
constexpr Descriptor T(std::int32_t column) {
  if (column < 1) throw "Tn needs n >= 1";
  Descriptor d{DescriptorKind::tab};
  d.width = column;
  return d;
}
constexpr Descriptor slash(std::int32_t repeat = 1) {
  if (repeat < 1) throw "r/ needs r >= 1";
  Descriptor d{DescriptorKind::recordEnd};
  d.repeat = repeat;
  return d;
}
constexpr Descriptor dollar() { return Descriptor{DescriptorKind::noTerminator}; }
constexpr Descriptor colon() { return Descriptor{DescriptorKind::colon}; }

// r fields of one data edit descriptor: rA, rGw.d, rIw.
constexpr Descriptor repeated(std::int32_t r, Descriptor field) {
  if (r < 1) throw "a repeat count is at least 1";
  if (field.kind != DescriptorKind::characterField && field.kind != DescriptorKind::realField &&
      field.kind != DescriptorKind::integerField)
    throw "only data edit descriptors take a repeat count here";
  field.repeat = r;
  return field;
}

// The format ( descriptors... ), checked: groups balanced and at most 8 deep.
constexpr Format format(std::initializer_list<Descriptor> inner) {
  if (inner.size() + 2 > maxFormatDescriptors) throw "too many descriptors for a Format";
  Format f;
  f.descriptors[0] = Descriptor{DescriptorKind::formatStart};
  int depth = 0;
  std::size_t at = 1;
  for (const Descriptor& d : inner) {
    if (d.kind == DescriptorKind::formatStart || d.kind == DescriptorKind::formatEnd)
      throw "format start and end are added by format()";
    if (d.kind == DescriptorKind::groupStart && ++depth > maxGroupDepth) throw "groups nest at most 8 deep";
    if (d.kind == DescriptorKind::groupEnd && --depth < 0) throw "a group end without its start";
    f.descriptors[at++] = d;
  }
  if (depth != 0) throw "a group start without its end";
  f.descriptors[at++] = Descriptor{DescriptorKind::formatEnd};
  f.count = at;
  return f;
}

}  // namespace fmt

// Starts a statement on the unit and runs format control until the first
// item is used and the next data edit descriptor is reached, or until the
// statement ends (always so when `first` is null: a statement without
// items).  The format must outlive the statement (the program's formats are
// constants).
Condition formattedWriteFirst(std::int32_t unit, const Format& format, const ItemRef* first);

// Passes the next item of the statement.  The call whose item says that none
// follows ends the statement.  After a condition, later calls of the same
// statement write nothing and return that condition again.
Condition formattedWriteNext(const ItemRef& item);

// A whole statement at once: the items in order, their moreFollow flags set
// by position.  Stops at the first condition.
Condition formattedWrite(std::int32_t unit, const Format& format, std::initializer_list<ItemRef> items);

// The width of S17's exponent field: the program's current expDigits.
// Defined by the program (and by tests that use s17).
std::int32_t expDigitsWidth() noexcept;

// The program's formats.  Statements that share a layout have their own
// formats with identical descriptors; S15 and S33 use one format, s15.
namespace programFormats {

// (A, $): S1, S11
inline constexpr Format s1 = fmt::format({fmt::A(), fmt::dollar()});
inline constexpr Format s11 = fmt::format({fmt::A(), fmt::dollar()});
// (A): S4, S5
inline constexpr Format s4 = fmt::format({fmt::A()});
inline constexpr Format s5 = fmt::format({fmt::A()});
// (/, A, /, A): S6
inline constexpr Format s6 = fmt::format({fmt::slash(), fmt::A(), fmt::slash(), fmt::A()});
// (71("-")): S15, S33
inline constexpr Format s15 = fmt::format({fmt::group(71), fmt::lit("-"), fmt::endGroup()});
// (T6, A, T22, A, T37, A, T50, A): S16
inline constexpr Format s16 = fmt::format(
    {fmt::T(6), fmt::A(), fmt::T(22), fmt::A(), fmt::T(37), fmt::A(), fmt::T(50), fmt::A()});
// (/, A, 1P, G14.7, T22, 1P, G13.7, T37, I(expDigits), T50, 1P, G13.6): S17
inline constexpr Format s17 = fmt::format({fmt::slash(), fmt::A(), fmt::P(1), fmt::G(14, 7), fmt::T(22), fmt::P(1),
                                           fmt::G(13, 7), fmt::T(37), fmt::I(expDigitsWidth), fmt::T(50), fmt::P(1),
                                           fmt::G(13, 6)});
// (A, 1P, G14.7, T22, 1P, G13.7, $): S19, S23, S28
inline constexpr Format s19 =
    fmt::format({fmt::A(), fmt::P(1), fmt::G(14, 7), fmt::T(22), fmt::P(1), fmt::G(13, 7), fmt::dollar()});
inline constexpr Format s23 = s19;
inline constexpr Format s28 = s19;
// (T3, A, :, T17, A, 1P, G13.6): S20, S21, S29
inline constexpr Format s20 =
    fmt::format({fmt::T(3), fmt::A(), fmt::colon(), fmt::T(17), fmt::A(), fmt::P(1), fmt::G(13, 6)});
inline constexpr Format s21 = s20;
inline constexpr Format s29 = s20;
// (T3, A, T17, A, 1P, G13.6): S24, S25, S30
inline constexpr Format s24 = fmt::format({fmt::T(3), fmt::A(), fmt::T(17), fmt::A(), fmt::P(1), fmt::G(13, 6)});
inline constexpr Format s25 = s24;
inline constexpr Format s30 = s24;
// (/, A, $): S31
inline constexpr Format s31 = fmt::format({fmt::slash(), fmt::A(), fmt::dollar()});
// (/, A, A): S34
inline constexpr Format s34 = fmt::format({fmt::slash(), fmt::A(), fmt::A()});
// (/, A): S35
inline constexpr Format s35 = fmt::format({fmt::slash(), fmt::A()});

}  // namespace programFormats

}  // namespace textio
