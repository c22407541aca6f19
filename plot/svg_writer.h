// Small pieces for writing SVG text: escaped text, short numbers, elements.
#pragma once

#include <string>
#include <string_view>

namespace plot {

// Appends `text` escaped for XML character data or an attribute value.
// Bytes that XML cannot hold (control characters, invalid UTF-8) become '?'.
void appendEscaped(std::string& out, std::string_view text);

// Appends a coordinate with at most two decimals, without trailing zeros.
void appendNumber(std::string& out, double value);

// Appends an unsigned integer in decimal.
void appendCount(std::string& out, unsigned long long value);

}  // namespace plot
