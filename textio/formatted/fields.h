// The fields of format-directed output, shared by the format interpreter and
// the compiled formats: each one edited or copied straight into the record
// buffer, with the conditions that a field can meet.
#pragma once

#include "textio/compiled_path_only.h"

#include <cstddef>
#include <cstdint>

#include "textio/check.h"
#include "textio/condition.h"
#include "textio/unit_records.h"
#include "textio/formatted.h"
#include "textio/numedit.h"

namespace textio::formatted {

inline constexpr std::int32_t maxRunTimeWidth = 32767;
inline constexpr std::size_t minimalWidthScratch = 12;

inline Condition unitCondition(std::int32_t unit, message::Number message) noexcept { return {message, unit, 0}; }

// Characters copied as they are: a literal or a character item.
inline Condition place(std::int32_t unit, RecordBuffer& record, const char* chars, std::size_t length) noexcept {
  if (!makeRoom(record, length)) return unitCondition(unit, message::recordOverflow);
  placeCharacters(record, chars, length);
  return {};
}

// Gw.d[Ee] under scale factor k; a field of asterisks is written like any
// other.
inline Condition realField(std::int32_t unit, RecordBuffer& record, const Descriptor& d, float value,
                           std::int8_t scale) noexcept {
  const auto width = static_cast<std::size_t>(d.width);
  if (!makeRoom(record, width)) return unitCondition(unit, message::recordOverflow);
  const RealFieldSpec field{d.width, d.digits, d.exponentDigits, scale, true};
  editReal(value, field, record.data + record.position);
  advance(record, width);
  return {};
}

// Width 0 is minimal width: the integer edited in 12 columns, leading
// blanks dropped.
inline Condition integerField(std::int32_t unit, RecordBuffer& record, std::int32_t width,
                              std::int32_t value) noexcept {
  ULPX_ASSERT(width >= 0 && width <= maxRunTimeWidth, "an integer field's width has been checked");
  if (width == 0) {
    char scratch[minimalWidthScratch];
    editInteger(value, minimalWidthScratch, scratch);
    std::size_t first = 0;
    while (first + 1 < minimalWidthScratch && scratch[first] == ' ') ++first;
    return place(unit, record, scratch + first, minimalWidthScratch - first);
  }
  if (!makeRoom(record, static_cast<std::size_t>(width))) return unitCondition(unit, message::recordOverflow);
  editInteger(value, width, record.data + record.position);
  advance(record, static_cast<std::size_t>(width));
  return {};
}

// The w of Iw: fixed in the format, or the one given with the item being
// transferred now.
inline std::int32_t integerWidth(const Descriptor& d, std::int32_t itemWidth) noexcept {
  return d.widthWithItem ? itemWidth : d.width;
}

inline bool allowedWidth(std::int32_t width) noexcept { return width >= 0 && width <= maxRunTimeWidth; }

inline Condition integerFieldOf(std::int32_t unit, RecordBuffer& record, const Descriptor& d,
                                std::int32_t value, std::int32_t itemWidth) noexcept {
  const std::int32_t width = integerWidth(d, itemWidth);
  if (!allowedWidth(width)) return unitCondition(unit, message::badRunTimeWidth);
  return integerField(unit, record, width, value);
}

// Tn: the position moves; nothing is written, blanks stay blanks.
inline void tabTo(RecordBuffer& record, const Descriptor& d) noexcept {
  record.position = static_cast<std::size_t>(d.width - 1);
}

}  // namespace textio::formatted
