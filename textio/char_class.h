// Character classes of number text, shared by the list-directed read and the
// decimal conversion: digits, letters in either case, exponent letters.
#pragma once

namespace textio {

constexpr bool isDigit(char c) noexcept { return c >= '0' && c <= '9'; }

// ASCII only: the number syntax has no other letters, and a byte of 128 or
// above must never turn into one whatever the locale.
constexpr char upper(char c) noexcept { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

constexpr bool isLetter(char c) noexcept { return upper(c) >= 'A' && upper(c) <= 'Z'; }

// D, E and Q in either case introduce an exponent.
constexpr bool isExponentLetter(char c) noexcept {
  const char u = upper(c);
  return u == 'D' || u == 'E' || u == 'Q';
}

}  // namespace textio
