// The program's line layouts: its formats, one per layout, and the run-time
// width of the value line's exponent field.  The statements that use each
// format are in explore/statements.cpp, in the same order.
#pragma once

#include <cstdint>

#include "textio/formatted.h"

namespace explore {

// The width of the value line's exponent field: the digit count of the
// current value's exponent, asked when that field is written.
std::int32_t exponentFieldWidth() noexcept;

namespace layouts {

using textio::Format;
namespace d = textio::descriptors;

// (/, A, 1P, G14.7, T22, 1P, G13.7, T37, I(expDigits), T50, 1P, G13.6)
inline constexpr Format valueLine =
    d::format({d::slash(), d::A(), d::P(1), d::G(14, 7), d::T(22), d::P(1), d::G(13, 7), d::T(37),
               d::I(exponentFieldWidth), d::T(50), d::P(1), d::G(13, 6)});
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

}  // namespace layouts

}  // namespace explore
