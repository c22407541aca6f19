// The SVG writer: text pieces and elements.
#include "plot/svg_writer.h"

#include <charconv>
#include <cmath>

namespace plot {

// The lead byte fixes the length and the smallest code point that length may carry; the decoded
// value is then checked against both limits.
std::size_t utf8SequenceLength(std::string_view s) {
  if (s.empty()) return 0;
  const auto lead = static_cast<unsigned char>(s[0]);
  if (lead < 0x80) return 1;
  std::size_t length = 0;
  unsigned minimum = 0;
  // 0xC0 and 0xC1 could only begin overlong forms, so they fall through to 0 like stray
  // continuation bytes.
  if (lead >= 0xC2 && lead <= 0xDF) { length = 2; minimum = 0x80; }
  else if (lead >= 0xE0 && lead <= 0xEF) { length = 3; minimum = 0x800; }
  else if (lead >= 0xF0 && lead <= 0xF4) { length = 4; minimum = 0x10000; }
  else return 0;
  if (s.size() < length) return 0;
  // The shift leaves the lead's payload bits, 0x1F for length 2: bytes C3 A9 give 3, then 3 << 6 |
  // 0x29 = 0xE9.
  unsigned code = lead & (0x7F >> length);
  for (std::size_t i = 1; i < length; ++i) {
    const auto c = static_cast<unsigned char>(s[i]);
    if ((c & 0xC0) != 0x80) return 0;
    code = code << 6 | (c & 0x3F);
  }
  if (code < minimum || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return 0;
  return length;
}

void appendEscaped(std::string& out, std::string_view text) {
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    switch (c) {
      case '&': out += "&amp;"; continue;
      case '<': out += "&lt;"; continue;
      case '>': out += "&gt;"; continue;
      case '"': out += "&quot;"; continue;
      // As a reference, a tab survives in an attribute value, where a parser would turn a literal
      // one into a space.
      case '\t': out += "&#9;"; continue;
      case '\n': out += '\n'; continue;
      default: break;
    }
    const auto u = static_cast<unsigned char>(c);
    if (u >= 0x20 && u < 0x7F) {
      out += c;
    } else if (const std::size_t n = u >= 0x80 ? utf8SequenceLength(text.substr(i)) : 0; n > 0) {
      out.append(text.substr(i, n));
      // The loop's own ++i steps over the sequence's last byte.
      i += n - 1;
    } else {
      // Just one byte is replaced, and the scan resumes at the next, so a cut-short sequence gives
      // one '?' per byte.
      out += '?';
    }
  }
}

void appendNumber(std::string& out, double value) {
  const double rounded = std::round(value * 100.0) / 100.0;
  char buffer[32];
  // A small negative such as -0.001 rounds to -0.0, which compares equal to 0.0 and so is written
  // without a sign.
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, rounded == 0.0 ? 0.0 : rounded,
                                    std::chars_format::fixed, 2);
  // Two decimals are always there for a finite value, so the trimming stops at the point at the
  // latest: "100.00" becomes "100", "12.50" becomes "12.5".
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

std::string numberText(unsigned long long n) {
  std::string s;
  appendCount(s, n);
  return s;
}

void Svg::attribute(const char* name, double value) {
  out += ' ';
  out += name;
  out += "=\"";
  appendNumber(out, value);
  out += '"';
}

void Svg::attribute(const char* name, std::string_view value) {
  out += ' ';
  out += name;
  out += "=\"";
  appendEscaped(out, value);
  out += '"';
}

void Svg::openRect(double x, double y, double w, double h, const char* cls) {
  out += "<rect";
  attribute("class", cls);
  attribute("x", x);
  attribute("y", y);
  attribute("width", w);
  attribute("height", h);
}

void Svg::rect(double x, double y, double w, double h, const char* cls) {
  openRect(x, y, w, h, cls);
  out += "/>\n";
}

void Svg::text(double x, double y, std::string_view content, const char* cls, const char* anchor) {
  beginText(x, y, cls, anchor);
  appendEscaped(out, content);
  out += "</text>\n";
}

void Svg::line(double x1, double y1, double x2, double y2, const char* cls) {
  std::string d = "M";
  appendNumber(d, x1);
  d += ',';
  appendNumber(d, y1);
  d += 'L';
  appendNumber(d, x2);
  d += ',';
  appendNumber(d, y2);
  path(d, cls);
}

void Svg::path(std::string_view d, const char* cls) {
  out += "<path";
  attribute("class", cls);
  attribute("d", d);
  out += "/>\n";
}

// The tspan is appended directly because text() would escape its markup.
void Svg::powerOfTwo(double x, double y, int exponent) {
  beginText(x, y, "", "end");
  out += "2<tspan dy=\"-5\" font-size=\"8\">";
  appendExponent(exponent);
  out += "</tspan></text>\n";
}

void Svg::beginText(double x, double y, const char* cls, const char* anchor) {
  out += "<text";
  if (*cls != '\0') attribute("class", cls);
  attribute("x", x);
  attribute("y", y);
  // The first letter decides: "start" is SVG's default and is left out, "middle" or "end" is
  // written.
  if (anchor[0] != 's') attribute("text-anchor", anchor);
  out += '>';
}

void Svg::appendExponent(int e) {
  if (e < 0) out += "\xE2\x88\x92";  // minus sign
  // Widening before the negation keeps the lowest int from overflowing.
  appendCount(out, static_cast<unsigned long long>(e < 0 ? -static_cast<long long>(e) : e));
}

}  // namespace plot
