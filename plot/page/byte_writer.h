// Bytes for the page's data: unsigned and signed varints and short texts,
// in the forms the page's script reads back.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace plot::page {

class ByteWriter {
 public:
  // Seven bits a byte, low bits first; the high bit says another follows.
  void unsignedNumber(std::uint64_t n) {
    while (n >= 0x80) {
      bytes_ += static_cast<char>((n & 0x7f) | 0x80);
      n >>= 7;
    }
    bytes_ += static_cast<char>(n);
  }
  // Zigzag: 0, -1, 1, -2, ... as 0, 1, 2, 3, ...
  void signedNumber(std::int64_t n) {
    unsignedNumber(n < 0 ? (static_cast<std::uint64_t>(-(n + 1)) << 1) | 1
                         : static_cast<std::uint64_t>(n) << 1);
  }
  void text(std::string_view s) {
    unsignedNumber(s.size());
    bytes_ += s;
  }
  void byte(std::uint8_t b) { bytes_ += static_cast<char>(b); }
  void setByte(std::size_t at, std::uint8_t b) { bytes_[at] = static_cast<char>(b); }

  std::size_t size() const { return bytes_.size(); }
  const std::string& bytes() const { return bytes_; }
  void append(const ByteWriter& other) { bytes_ += other.bytes_; }
  void append(std::string_view more) { bytes_ += more; }
  void truncate(std::size_t size) { bytes_.resize(size); }
  void clear() { std::string().swap(bytes_); }

 private:
  std::string bytes_;
};

}  // namespace plot::page
