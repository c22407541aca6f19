// The one wide unsigned integer of the I/O layer: a fixed number of 64-bit
// limbs with a count of the limbs in use, for the exact side of decimal
// input (decimal to single) and of field editing (digits of a single, and
// the power-of-ten tables built at compile time).  Everything is constexpr,
// nothing allocates, and every operation costs at most a pass over the
// limbs in use, so short numbers stay cheap in a large capacity.
#pragma once

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>

#include "textio/check.h"

namespace textio {

// 128-bit products and quotients: a GCC/Clang extension with no standard
// equivalent in C++20.
__extension__ typedef unsigned __int128 Uint128;

// The largest power of ten in 64 bits: wide integers take decimal digits in
// and out 19 at a time.
inline constexpr std::uint64_t tenToThe19 = 10'000'000'000'000'000'000u;

// A result that would not fit the capacity is a programming error, not an
// input condition: the callers keep far below it, and the checks say so.
template <int Limbs>
class WideUint {
 public:
  static constexpr int bitCapacity = 64 * Limbs;

  constexpr WideUint() noexcept = default;

  static constexpr WideUint of(std::uint64_t v) noexcept {
    WideUint w;
    w.limb_[0] = v;
    w.used_ = v != 0;
    return w;
  }

  static constexpr WideUint powerOf(std::uint64_t base, int exponent) noexcept {
    WideUint w = of(1);
    for (int i = 0; i < exponent; ++i) w.multiply(base);
    return w;
  }

  static constexpr WideUint powerOfTwo(int exponent) noexcept {
    ULPX_ASSERT(exponent >= 0 && exponent < bitCapacity, "2^exponent fits");
    WideUint w;
    w.limb_[exponent / 64] = std::uint64_t{1} << (exponent % 64);
    w.used_ = exponent / 64 + 1;
    return w;
  }

  constexpr bool isZero() const noexcept { return used_ == 0; }

  // The 64 lowest bits.
  constexpr std::uint64_t lowLimb() const noexcept { return limb_[0]; }

  // Number of significant bits (0 for zero).
  constexpr int bitLength() const noexcept {
    return used_ == 0 ? 0 : 64 * (used_ - 1) + static_cast<int>(std::bit_width(limb_[used_ - 1]));
  }

  constexpr bool bit(int index) const noexcept {
    if (index < 0 || index >= bitCapacity) return false;
    return (limb_[index / 64] >> (index % 64)) & 1u;
  }

  // True when the bits below `bits` are all zero.
  constexpr bool lowBitsZero(int bits) const noexcept {
    int i = 0;
    for (; i < Limbs && bits >= 64; ++i, bits -= 64)
      if (limb_[i] != 0) return false;
    if (i < Limbs && bits > 0) return (limb_[i] & ((std::uint64_t{1} << bits) - 1)) == 0;
    return true;
  }

  // The 64 bits starting at bit `start` (bits beyond the top read as zero).
  constexpr std::uint64_t bitsFrom(int start) const noexcept {
    WideUint copy = *this;
    copy.shiftRight(start);
    return copy.limb_[0];
  }

  // this = this * factor + addend
  constexpr void multiplyAdd(std::uint64_t factor, std::uint64_t addend) noexcept {
    std::uint64_t carry = addend;
    for (int i = 0; i < used_; ++i) {
      const Uint128 p = static_cast<Uint128>(limb_[i]) * factor + carry;
      limb_[i] = static_cast<std::uint64_t>(p);
      carry = static_cast<std::uint64_t>(p >> 64);
    }
    if (carry != 0) {
      ULPX_ASSERT(used_ < Limbs, "the product fits");
      if (used_ < Limbs) limb_[used_++] = carry;
    }
    trim();
  }

  constexpr void multiply(std::uint64_t factor) noexcept { multiplyAdd(factor, 0); }

  // this = this * 10^exponent
  constexpr void multiplyByPowerOfTen(int exponent) noexcept {
    for (; exponent >= 19; exponent -= 19) multiply(tenToThe19);
    std::uint64_t rest = 1;
    for (; exponent > 0; --exponent) rest *= 10;
    if (rest != 1) multiply(rest);
  }

  // Divides in place and returns the remainder.
  constexpr std::uint64_t divide(std::uint64_t divisor) noexcept {
    ULPX_ASSERT(divisor != 0, "a non-zero divisor");
    std::uint64_t rem = 0;
    for (int i = used_ - 1; i >= 0; --i) {
      const Uint128 cur = (static_cast<Uint128>(rem) << 64) | limb_[i];
      limb_[i] = static_cast<std::uint64_t>(cur / divisor);
      rem = static_cast<std::uint64_t>(cur % divisor);
    }
    trim();
    return rem;
  }

  constexpr void shiftLeft(int bits) noexcept {
    if (bits <= 0 || used_ == 0) return;
    ULPX_ASSERT(bitLength() + bits <= bitCapacity, "the shifted value fits");
    const int words = bits / 64, rest = bits % 64;
    const int top = std::min(Limbs, used_ + words + 1);
    for (int i = top - 1; i >= 0; --i) {
      const std::uint64_t hi = i - words >= 0 ? limb_[i - words] : 0;
      const std::uint64_t lo = i - words - 1 >= 0 ? limb_[i - words - 1] : 0;
      limb_[i] = rest == 0 ? hi : (hi << rest) | (lo >> (64 - rest));
    }
    used_ = top;
    trim();
  }

  constexpr void shiftRight(int bits) noexcept {
    if (bits <= 0) return;
    const int words = bits / 64, rest = bits % 64;
    for (int i = 0; i < used_; ++i) {
      const std::uint64_t lo = i + words < used_ ? limb_[i + words] : 0;
      const std::uint64_t hi = i + words + 1 < used_ ? limb_[i + words + 1] : 0;
      limb_[i] = rest == 0 ? lo : (lo >> rest) | (hi << (64 - rest));
    }
    trim();
  }

  // this -= other
  constexpr void subtract(const WideUint& other) noexcept {
    ULPX_ASSERT(compare(*this, other) >= 0, "the subtrahend is not larger");
    std::uint64_t borrow = 0;
    for (int i = 0; i < used_; ++i) {
      const std::uint64_t partial = limb_[i] - other.limb_[i];
      const std::uint64_t nextBorrow = (limb_[i] < other.limb_[i]) | (partial < borrow);
      limb_[i] = partial - borrow;
      borrow = nextBorrow;
    }
    trim();
  }

  friend constexpr int compare(const WideUint& a, const WideUint& b) noexcept {
    if (a.used_ != b.used_) return a.used_ < b.used_ ? -1 : 1;
    for (int i = a.used_ - 1; i >= 0; --i)
      if (a.limb_[i] != b.limb_[i]) return a.limb_[i] < b.limb_[i] ? -1 : 1;
    return 0;
  }

 private:
  // Limbs at and above used_ are zero, and limb_[used_ - 1] is not.
  constexpr void trim() noexcept {
    while (used_ > 0 && limb_[used_ - 1] == 0) --used_;
  }

  std::array<std::uint64_t, Limbs> limb_{};  // least significant first
  int used_ = 0;
};

}  // namespace textio
