// The program's line layouts: its formats, one per layout, and the real
// field requests that the layouts make.  The statements that use each format are in
// explore/statements.cpp, in the same order.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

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

}  // namespace layouts

}  // namespace explore
