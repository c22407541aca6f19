// Format-directed output: the format descriptors, their builders and the
// format interpreter.
//
// A format is a constant table of edit descriptors built at compile time
// with the builders of namespace descriptors; nothing is parsed while the
// program runs.  The program writes every statement of its own through the
// compiled form of its format (compiledWrite, textio/formatted_compiled.h).
// The interpreter here runs any format over items given at run time, for a
// format that is not known at build time; the compiled path must write
// what it writes.  For example a value line with a run-time exponent width,
// which the statement passes with the integer it is the width of:
//
//   constexpr Format valueLine = descriptors::format({descriptors::slash(), descriptors::A(),
//       descriptors::P(1), descriptors::G(14, 7), descriptors::T(37), descriptors::I(descriptors::runTimeWidth)});
//   const ItemRef items[] = {characterItem("x: "), singleItem(x), integerItem(exponent, width)};
//   Condition c = formattedWrite(resultsUnit, valueLine, items);
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <span>
#include <string_view>

#include "textio/condition.h"

namespace textio {

// The width an integer item carries for a field whose width is not fixed in
// the format: none, unless the statement gives one.  Out of the range of
// widths, so that a run-time width field given none fails as a bad width.
inline constexpr std::int32_t noFieldWidth = -1;

// One output item of a statement.
struct ItemRef {
  enum class Kind : std::uint8_t { character, single, integer };
  Kind kind;
  const char* chars = nullptr;  // character item
  std::size_t length = 0;       // character item
  float single = 0.0f;
  std::int32_t integer = 0;
  std::int32_t fieldWidth = noFieldWidth;  // integer item: the w of a run-time width field
};

constexpr ItemRef characterItem(std::string_view text) noexcept {
  return ItemRef{ItemRef::Kind::character, text.data(), text.size(), 0.0f, 0};
}
constexpr ItemRef singleItem(float value) noexcept { return ItemRef{ItemRef::Kind::single, nullptr, 0, value, 0}; }
constexpr ItemRef integerItem(std::int32_t value) noexcept {
  return ItemRef{ItemRef::Kind::integer, nullptr, 0, 0.0f, value};
}
// An integer for a field whose width the statement gives at run time
// (I(runTimeWidth)): the width travels with the item that is written in it.
constexpr ItemRef integerItem(std::int32_t value, std::int32_t fieldWidth) noexcept {
  return ItemRef{ItemRef::Kind::integer, nullptr, 0, 0.0f, value, fieldWidth};
}

// The same pair as an argument of a compiled statement (compiledWrite).
struct IntegerWithWidth {
  std::int32_t value;
  std::int32_t width;
};

enum class DescriptorKind : std::uint8_t {
  formatStart,     // (
  formatEnd,       // )
  groupStart,      // r(
  groupEnd,        // )
  literal,         // "text"
  scaleFactor,     // kP
  characterField,  // A
  realField,       // Gw.d[Ee]
  integerField,    // Iw, w fixed or given with the item; 0 = minimal width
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
  bool widthWithItem = false;       // integer field: w comes with the item, at run time
};

inline constexpr std::size_t maxFormatDescriptors = 40;
inline constexpr int maxGroupDepth = 8;

// An immutable format: format start, the descriptors, format end.
struct Format {
  std::array<Descriptor, maxFormatDescriptors> descriptors{};
  std::size_t count = 0;
};

// Builders for formats in the notation of the statement table:
//   (/, A, 1P, G14.7)  is  descriptors::format({descriptors::slash(), descriptors::A(), descriptors::P(1), descriptors::G(14, 7)})
//   (71("-"))          is  descriptors::format({descriptors::group(71), descriptors::lit("-"), descriptors::endGroup()})
// A malformed format does not compile (the builder throws during constant
// evaluation).
namespace descriptors {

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
// I with a run-time width: the statement gives the width with the item.
struct RunTimeWidth {};
inline constexpr RunTimeWidth runTimeWidth{};
constexpr Descriptor I(RunTimeWidth) {
  Descriptor d{DescriptorKind::integerField};
  d.widthWithItem = true;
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

}  // namespace descriptors

// A whole statement: the items in order.  Stops at the first condition.
Condition formattedWrite(std::int32_t unit, const Format& format, std::span<const ItemRef> items);

}  // namespace textio
