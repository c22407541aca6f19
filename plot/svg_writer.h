// Writing SVG text: escaped text, short numbers, and the elements the
// picture is made of.
#pragma once

#include <string>
#include <string_view>

namespace plot {

// The length of the valid UTF-8 sequence that `s` starts with (1 for an
// ASCII byte), 0 when it starts with none (a stray or cut-short sequence,
// an overlong form, a surrogate, an empty text): the one test of whether a
// text (a file name) may go as it is into a document that declares UTF-8,
// the picture or the page.
std::size_t utf8SequenceLength(std::string_view s);

// Appends `text` escaped for XML character data or an attribute value.
// Bytes that XML cannot hold (control characters, invalid UTF-8) become '?'.
void appendEscaped(std::string& out, std::string_view text);

// Appends a coordinate with at most two decimals, without trailing zeros.
void appendNumber(std::string& out, double value);

// Appends an unsigned integer in decimal.
void appendCount(std::string& out, unsigned long long value);

// The decimal text of a count.
std::string numberText(unsigned long long n);

// Elements appended to one text.
class Svg {
 public:
  std::string out;

  void attribute(const char* name, double value);
  void attribute(const char* name, std::string_view value);

  // Writes "<rect" and its attributes; the caller ends the element.
  void openRect(double x, double y, double w, double h, const char* cls);
  void rect(double x, double y, double w, double h, const char* cls);
  void text(double x, double y, std::string_view content, const char* cls = "",
            const char* anchor = "start");
  void line(double x1, double y1, double x2, double y2, const char* cls);
  void path(std::string_view d, const char* cls);
  // "2" with the exponent raised, for the ULP axis.
  void powerOfTwo(double x, double y, int exponent);

 private:
  // Writes "<text" with its attributes and '>'.
  void beginText(double x, double y, const char* cls, const char* anchor);
  void appendExponent(int e);
};

}  // namespace plot
