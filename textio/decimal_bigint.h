// A fixed-capacity unsigned integer for the exact decimal-to-single rounding.
//
// The conversion only ever needs numbers of a few hundred bits (see the
// digit bound in decimal.cpp), so the storage is a fixed array: no
// allocation, nothing that can throw, and every operation costs a bounded
// number of limb steps.  Results that would exceed the capacity are a
// programming error, not an input condition; the callers keep far below it.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace textio::detail {

class WideUnsigned {
 public:
  // 1024 bits: about 1.6 times the largest operand the conversion forms.
  static constexpr std::size_t limbCount = 32;
  static constexpr int limbBits = 32;

  constexpr WideUnsigned() noexcept = default;
  constexpr explicit WideUnsigned(std::uint64_t value) noexcept {
    limbs_[0] = static_cast<std::uint32_t>(value);
    limbs_[1] = static_cast<std::uint32_t>(value >> limbBits);
    used_ = limbs_[1] != 0 ? 2 : (limbs_[0] != 0 ? 1 : 0);
  }

  constexpr bool isZero() const noexcept { return used_ == 0; }

  // Number of significant bits (0 for zero).
  constexpr int bitLength() const noexcept {
    if (used_ == 0) return 0;
    std::uint32_t top = limbs_[used_ - 1];
    int bits = 0;
    while (top != 0) {
      ++bits;
      top >>= 1;
    }
    return static_cast<int>(used_ - 1) * limbBits + bits;
  }

  // this = this * factor + addend
  constexpr void multiplyAdd(std::uint32_t factor, std::uint32_t addend) noexcept {
    std::uint64_t carry = addend;
    for (std::size_t i = 0; i < used_; ++i) {
      const std::uint64_t product = std::uint64_t{limbs_[i]} * factor + carry;
      limbs_[i] = static_cast<std::uint32_t>(product);
      carry = product >> limbBits;
    }
    if (carry != 0 && used_ < limbCount) limbs_[used_++] = static_cast<std::uint32_t>(carry);
    trim();
  }

  // this = this * 10^exponent
  constexpr void multiplyByPowerOfTen(int exponent) noexcept {
    constexpr std::uint32_t tenToNine = 1'000'000'000;
    for (; exponent >= 9; exponent -= 9) multiplyAdd(tenToNine, 0);
    std::uint32_t rest = 1;
    for (; exponent > 0; --exponent) rest *= 10;
    if (rest != 1) multiplyAdd(rest, 0);
  }

  constexpr void shiftLeft(int bits) noexcept {
    if (used_ == 0 || bits <= 0) return;
    const std::size_t limbShift = static_cast<std::size_t>(bits / limbBits);
    const int bitShift = bits % limbBits;
    std::array<std::uint32_t, limbCount> shifted{};
    for (std::size_t i = 0; i < used_ && i + limbShift < limbCount; ++i) {
      const std::uint64_t wide = std::uint64_t{limbs_[i]} << bitShift;
      shifted[i + limbShift] |= static_cast<std::uint32_t>(wide);
      if (i + limbShift + 1 < limbCount)
        shifted[i + limbShift + 1] |= static_cast<std::uint32_t>(wide >> limbBits);
    }
    limbs_ = shifted;
    used_ = limbCount;
    trim();
  }

  // Shift right by one bit.
  constexpr void halve() noexcept {
    for (std::size_t i = 0; i < used_; ++i) {
      const std::uint32_t high = i + 1 < used_ ? limbs_[i + 1] : 0;
      limbs_[i] = (limbs_[i] >> 1) | (high << (limbBits - 1));
    }
    trim();
  }

  // this -= other; requires this >= other.
  constexpr void subtract(const WideUnsigned& other) noexcept {
    std::int64_t borrow = 0;
    for (std::size_t i = 0; i < used_; ++i) {
      const std::int64_t difference =
          std::int64_t{limbs_[i]} - (i < other.used_ ? std::int64_t{other.limbs_[i]} : 0) - borrow;
      borrow = difference < 0 ? 1 : 0;
      limbs_[i] = static_cast<std::uint32_t>(difference + (borrow << limbBits));
    }
    trim();
  }

  friend constexpr int compare(const WideUnsigned& a, const WideUnsigned& b) noexcept {
    if (a.used_ != b.used_) return a.used_ < b.used_ ? -1 : 1;
    for (std::size_t i = a.used_; i-- > 0;) {
      if (a.limbs_[i] != b.limbs_[i]) return a.limbs_[i] < b.limbs_[i] ? -1 : 1;
    }
    return 0;
  }

 private:
  constexpr void trim() noexcept {
    while (used_ > 0 && limbs_[used_ - 1] == 0) --used_;
  }

  std::array<std::uint32_t, limbCount> limbs_{};
  std::size_t used_ = 0;
};

}  // namespace textio::detail
