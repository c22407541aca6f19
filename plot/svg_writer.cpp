// Text pieces of the SVG writer.
#include "plot/svg_writer.h"

#include <charconv>
#include <cmath>

namespace plot {

namespace {

// Length of the valid UTF-8 sequence starting at `s`, 0 when it is not one.
std::size_t utf8SequenceLength(std::string_view s) {
  const auto lead = static_cast<unsigned char>(s[0]);
  std::size_t length = 0;
  unsigned minimum = 0;
  if (lead >= 0xC2 && lead <= 0xDF) { length = 2; minimum = 0x80; }
  else if (lead >= 0xE0 && lead <= 0xEF) { length = 3; minimum = 0x800; }
  else if (lead >= 0xF0 && lead <= 0xF4) { length = 4; minimum = 0x10000; }
  else return 0;
  if (s.size() < length) return 0;
  unsigned code = lead & (0x7F >> length);
  for (std::size_t i = 1; i < length; ++i) {
    const auto c = static_cast<unsigned char>(s[i]);
    if ((c & 0xC0) != 0x80) return 0;
    code = code << 6 | (c & 0x3F);
  }
  if (code < minimum || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return 0;
  return length;
}

}  // namespace

void appendEscaped(std::string& out, std::string_view text) {
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    switch (c) {
      case '&': out += "&amp;"; continue;
      case '<': out += "&lt;"; continue;
      case '>': out += "&gt;"; continue;
      case '"': out += "&quot;"; continue;
      case '\t': out += "&#9;"; continue;
      case '\n': out += '\n'; continue;
      default: break;
    }
    const auto u = static_cast<unsigned char>(c);
    if (u >= 0x20 && u < 0x7F) {
      out += c;
    } else if (const std::size_t n = u >= 0x80 ? utf8SequenceLength(text.substr(i)) : 0; n > 0) {
      out.append(text.substr(i, n));
      i += n - 1;
    } else {
      out += '?';
    }
  }
}

void appendNumber(std::string& out, double value) {
  const double rounded = std::round(value * 100.0) / 100.0;
  char buffer[32];
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, rounded == 0.0 ? 0.0 : rounded,
                                    std::chars_format::fixed, 2);
  char* end = result.ptr;
  while (end[-1] == '0') --end;
  if (end[-1] == '.') --end;
  out.append(buffer, end);
}

void appendCount(std::string& out, unsigned long long value) {
  char buffer[24];
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
  out.append(buffer, result.ptr);
}

}  // namespace plot
