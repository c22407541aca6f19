// How both programs name a command-line argument in a fault line: in
// single quotes as it was typed, or, when it holds a byte that a terminal
// would not show as itself (a line end, a tab, another control character,
// a byte that is no part of a UTF-8 character), in the shell's $'...' form
// with those bytes escaped.  Either way the fault stays on one line, and a
// shell reads the quoted text back as the same argument.  Standard headers
// only: the picture program links none of the program's libraries.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace layout {

namespace quoting {

// The length of the UTF-8 character of a printable code point (U+00A0 on)
// that starts at `at`; 0 when the bytes there are no such character (a
// stray or overlong byte, a surrogate, a C1 control).
inline std::size_t printableUtf8Length(std::string_view text, std::size_t at) noexcept {
  const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
  const unsigned char lead = byte(at);
  const std::size_t length = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC2 ? 2 : 0;
  if (length == 0 || lead > 0xF4 || at + length > text.size()) return 0;
  unsigned long code = lead & (0x7F >> length);
  for (std::size_t i = 1; i < length; ++i) {
    if ((byte(at + i) & 0xC0) != 0x80) return 0;
    code = code << 6 | (byte(at + i) & 0x3F);
  }
  const unsigned long least[] = {0, 0, 0xA0, 0x800, 0x10000};
  if (code < least[length] || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return 0;
  return length;
}

// The length of the character a terminal shows as itself that starts at
// `at`; 0 for a control character, DEL, or a byte outside a printable
// UTF-8 character.
inline std::size_t printableLength(std::string_view text, std::size_t at) noexcept {
  const auto b = static_cast<unsigned char>(text[at]);
  if (b < 0x80) return b < 0x20 || b == 0x7F ? 0 : 1;
  return printableUtf8Length(text, at);
}

inline bool hasUnprintable(std::string_view text) noexcept {
  for (std::size_t at = 0; at < text.size();) {
    const std::size_t length = printableLength(text, at);
    if (length == 0) return true;
    at += length;
  }
  return false;
}

// The escape of an unprintable byte within $'...': the shell's letter for
// the common control characters, three octal digits for the others.
inline void appendEscape(std::string& out, unsigned char b) {
  const char* const letters = "\a\b\t\n\v\f\r";
  const char* const names = "abtnvfr";
  for (int i = 0; letters[i] != '\0'; ++i) {
    if (b == static_cast<unsigned char>(letters[i])) {
      out += '\\';
      out += names[i];
      return;
    }
  }
  out += '\\';
  out += static_cast<char>('0' + (b >> 6));
  out += static_cast<char>('0' + ((b >> 3) & 7));
  out += static_cast<char>('0' + (b & 7));
}

}  // namespace quoting

// The argument as a fault line shows it: 'arg', or $'a\nb' when it holds
// an unprintable byte (within that form a backslash and a single quote are
// escaped too).
inline std::string quotedArgument(std::string_view argument) {
  if (!quoting::hasUnprintable(argument)) {
    // Appended a piece at a time: GCC 12 at -O3 warns falsely of an overlap
    // in "'" + std::string(...).
    std::string plain;
    plain.reserve(argument.size() + 2);
    plain += '\'';
    plain.append(argument);
    plain += '\'';
    return plain;
  }
  std::string out = "$'";
  for (std::size_t at = 0; at < argument.size();) {
    const std::size_t length = quoting::printableLength(argument, at);
    if (length == 0) {
      quoting::appendEscape(out, static_cast<unsigned char>(argument[at]));
      ++at;
      continue;
    }
    if (argument[at] == '\\' || argument[at] == '\'') out += '\\';
    out.append(argument.substr(at, length));
    at += length;
  }
  return out + "'";
}

}  // namespace layout
