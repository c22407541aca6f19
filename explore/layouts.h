// The program's line layouts: its formats, one per layout, and the real
// field requests that the layouts make.  The statements that use each format are in
// explore/statements.cpp, in the same order.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <initializer_list>

#include "layout/results_file.h"
#include "textio/formatted.h"
#include "textio/listout.h"
#include "textio/numedit.h"

namespace explore {

namespace layouts {

using textio::Format;
namespace d = textio::descriptors;

// (/, A, 1P, G14.7, T22, 1P, G13.7, T37, I(expDigits), T50, 1P, G13.6): the
// exponent field's width, expDigits, comes with the exponent in the statement
inline constexpr Format valueLine =
    d::format({d::slash(), d::A(), d::P(1), d::G(14, 7), d::T(22), d::P(1), d::G(13, 7), d::T(37),
               d::I(d::runTimeWidth), d::T(50), d::P(1), d::G(13, 6)});
// (71("-"))
inline constexpr Format separator = d::format({d::group(71), d::lit("-"), d::endGroup()});
// (A, $)
inline constexpr Format prompt = d::format({d::A(), d::dollar()});
// (A)
inline constexpr Format singleText = d::format({d::A()});
// (/, A, /, A)
inline constexpr Format twoTextsOnTwoLines = d::format({d::slash(), d::A(), d::slash(), d::A()});
// (T6, A, T22, A, T37, A, T50, A)
inline constexpr Format columnHeads =
    d::format({d::T(6), d::A(), d::T(22), d::A(), d::T(37), d::A(), d::T(50), d::A()});
// (A, 1P, G14.7, T22, 1P, G13.7, $): the probe's part of its line, left open
inline constexpr Format probeLine =
    d::format({d::A(), d::P(1), d::G(14, 7), d::T(22), d::P(1), d::G(13, 7), d::dollar()});
// (T3, A, :, T17, A, 1P, G13.6): with one item it stops at the colon
inline constexpr Format verdictWithColon =
    d::format({d::T(3), d::A(), d::colon(), d::T(17), d::A(), d::P(1), d::G(13, 6)});
// (T3, A, T17, A, 1P, G13.6): with one item it stops at the second A
inline constexpr Format verdictWithoutColon =
    d::format({d::T(3), d::A(), d::T(17), d::A(), d::P(1), d::G(13, 6)});
// (/, A, $)
inline constexpr Format question = d::format({d::slash(), d::A(), d::dollar()});
// (/, A, A)
inline constexpr Format fileNameMessage = d::format({d::slash(), d::A(), d::A()});
// (/, A)
inline constexpr Format lastMessage = d::format({d::slash(), d::A()});

// The request of the real field numbered `index` (0 for the first) of the
// format, with the scale factor in force there.  A format's real fields
// start with zero in fixed form.
constexpr textio::RealFieldSpec realFieldOf(const Format& format, std::size_t index) {
  std::int8_t scale = 0;
  for (std::size_t at = 0; at < format.count; ++at) {
    const textio::Descriptor& descriptor = format.descriptors[at];
    if (descriptor.kind == textio::DescriptorKind::scaleFactor) scale = static_cast<std::int8_t>(descriptor.width);
    if (descriptor.kind != textio::DescriptorKind::realField) continue;
    if (index-- == 0) return {descriptor.width, descriptor.digits, descriptor.exponentDigits, scale, true};
  }
  throw "the format has no such real field";
}

// The program's four real field requests, in the order of the value line
// and then the list-directed single: x (1PG14.7), its fraction (1PG13.7),
// its ULP and every difference (1PG13.6), and a single written
// list-directed (1PG15.7E2, zero in exponential form).  The field editor's
// verifier and tests check these; the probe and verdict lines reuse the
// first three.
inline constexpr std::array<textio::RealFieldSpec, 4> fieldRequests = {
    realFieldOf(valueLine, 0), realFieldOf(valueLine, 1), realFieldOf(valueLine, 2), textio::listSingleRequest};

// Whether every real field of the format makes one of fieldRequests.
constexpr bool realFieldsAreFieldRequests(const Format& format) {
  std::size_t fields = 0;
  for (std::size_t at = 0; at < format.count; ++at) fields += format.descriptors[at].kind == textio::DescriptorKind::realField;
  for (std::size_t index = 0; index < fields; ++index) {
    bool found = false;
    for (const textio::RealFieldSpec& request : fieldRequests) found = found || request == realFieldOf(format, index);
    if (!found) return false;
  }
  return true;
}

// The straight-line field writer and the field texts the compiled formats
// reuse are made for these requests: a layout whose field left them would
// be slower without a visible difference.
static_assert([] {
  for (const textio::RealFieldSpec& request : fieldRequests)
    if (!textio::inQuickPath(request)) return false;
  return true;
}(), "every field request of the program takes the straight-line field writer");
static_assert(realFieldsAreFieldRequests(valueLine) && realFieldsAreFieldRequests(probeLine) &&
                  realFieldsAreFieldRequests(verdictWithColon) && realFieldsAreFieldRequests(verdictWithoutColon),
              "every real field of a layout makes one of the program's field requests");

// Where the data fields of a format's last record fall, for a statement
// whose items are given by the widths they take (the width of a character
// item, or of the I field of run-time width; a real item's entry is unused,
// its field has its own width): the column, from 0, at which each field
// starts, and the record's length.  A line continued from an open record
// adds `firstColumn`.  For the checks below of each layout against the
// results file's layout; the formats they check have no groups.
struct RecordColumns {
  std::array<std::size_t, 8> fieldStart{};
  std::size_t fields = 0;
  std::size_t length = 0;
};
constexpr RecordColumns columnsOf(const Format& format, std::initializer_list<std::size_t> itemWidths,
                                  std::size_t firstColumn = 0) {
  RecordColumns record;
  const std::size_t* item = itemWidths.begin();
  std::size_t at = 0;
  auto reach = [&](std::size_t column) { record.length = std::max(record.length, column); };
  for (std::size_t i = 0; i < format.count; ++i) {
    const textio::Descriptor& d = format.descriptors[i];
    const bool itemsRemain = item != itemWidths.end();
    switch (d.kind) {
      case textio::DescriptorKind::literal: reach(at += d.textLength); break;
      case textio::DescriptorKind::characterField:
      case textio::DescriptorKind::realField:
      case textio::DescriptorKind::integerField: {
        if (!itemsRemain) return record;
        const bool fixed = d.kind == textio::DescriptorKind::realField ||
                           (d.kind == textio::DescriptorKind::integerField && !d.widthWithItem);
        record.fieldStart[record.fields++] = firstColumn + at;
        reach(at += fixed ? static_cast<std::size_t>(d.width) : *item);
        ++item;
        break;
      }
      case textio::DescriptorKind::colon:
        if (!itemsRemain) return record;
        break;
      case textio::DescriptorKind::tab: at = static_cast<std::size_t>(d.width - 1); break;
      case textio::DescriptorKind::recordEnd: record = RecordColumns{}; at = 0; break;
      case textio::DescriptorKind::groupStart: throw "columnsOf follows formats without groups";
      default: break;
    }
  }
  return record;
}

// The length of a line continued from an open record of `firstColumn`
// characters.
constexpr std::size_t lineLength(const RecordColumns& record, std::size_t firstColumn) {
  return firstColumn + record.length;
}

// The value line: label, x, fraction, the exponent (a one-digit one here),
// the ULP.
inline constexpr RecordColumns valueColumns = columnsOf(valueLine, {layout::valueLabel.size(), 0, 0, 1, 0});
static_assert(valueColumns.fields == 5 && valueColumns.fieldStart[1] == layout::numberStart &&
                  valueColumns.fieldStart[2] == layout::fractionStart &&
                  valueColumns.fieldStart[3] == layout::exponentStart &&
                  valueColumns.fieldStart[4] == layout::ulpStart && valueColumns.length == layout::valueLineLength,
              "the value line's format writes the results file's value line");
// The probe's part of its line: label, probe, fraction.
inline constexpr RecordColumns probeColumns = columnsOf(probeLine, {3, 0, 0});
static_assert(probeColumns.fieldStart[1] == layout::numberStart &&
                  probeColumns.fieldStart[2] == layout::fractionStart &&
                  probeColumns.length == layout::probePartLength,
              "the probe line's format writes the open part of a probe line");
// The verdicts after it: "xK =x" alone, or "xK >x", "xK-x = " and the
// difference.
static_assert(lineLength(columnsOf(verdictWithColon, {layout::verdictLength}), layout::probePartLength) ==
                      layout::equalLineLength &&
                  lineLength(columnsOf(verdictWithoutColon, {layout::verdictLength}), layout::probePartLength) ==
                      layout::equalLineLength,
              "an equal verdict ends its line where the layout says");
inline constexpr RecordColumns greaterColumns =
    columnsOf(verdictWithColon, {layout::verdictLength, 7, 0}, layout::probePartLength);
static_assert(greaterColumns.fieldStart[0] == layout::verdictStart &&
                  greaterColumns.fieldStart[1] == layout::greaterDifferenceLabel &&
                  greaterColumns.fieldStart[2] == layout::greaterDifferenceStart &&
                  lineLength(greaterColumns, layout::probePartLength) == layout::greaterLineLength &&
                  lineLength(columnsOf(verdictWithoutColon, {layout::verdictLength, 7, 0}),
                             layout::probePartLength) == layout::greaterLineLength,
              "a greater verdict writes the results file's greater probe line");
// The column heads start where the value line's columns do.
inline constexpr RecordColumns headColumns = columnsOf(columnHeads, {2, 10, 11, 7});
static_assert(headColumns.fieldStart[1] == layout::fractionStart &&
                  headColumns.fieldStart[2] == layout::exponentStart &&
                  headColumns.fieldStart[3] == layout::ulpStart && headColumns.length == layout::columnHeads.size(),
              "the column heads' format writes the results file's column heads");
static_assert(separator.descriptors[1].kind == textio::DescriptorKind::groupStart &&
                  static_cast<std::size_t>(separator.descriptors[1].repeat) == layout::separatorLength &&
                  separator.descriptors[2].textLength == 1 && separator.descriptors[2].text[0] == '-',
              "the separator's format writes the results file's separator line");

}  // namespace layouts

}  // namespace explore
