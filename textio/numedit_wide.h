// A fixed-size unsigned multi-word integer for the exact side of digit
// generation.  Everything is constexpr so that the same code builds the
// power-of-ten tables at compile time and runs the exact fallback at run
// time; nothing allocates.
#pragma once

#include <array>
#include <cstdint>

namespace textio::detail {

// 128-bit products and quotients: a GCC/Clang extension with no standard
// equivalent in C++20.
__extension__ typedef unsigned __int128 Uint128;

template <int Limbs>
struct WideUint {
  std::array<std::uint64_t, Limbs> limb{};  // least significant first

  static constexpr int bitCapacity = 64 * Limbs;

  static constexpr WideUint of(std::uint64_t v) noexcept {
    WideUint w;
    w.limb[0] = v;
    return w;
  }

  static constexpr WideUint powerOf(std::uint64_t base, int exponent) noexcept {
    WideUint w = of(1);
    for (int i = 0; i < exponent; ++i) w.multiply(base);
    return w;
  }

  constexpr bool isZero() const noexcept {
    for (std::uint64_t l : limb)
      if (l != 0) return false;
    return true;
  }

  constexpr int bitLength() const noexcept {
    for (int i = Limbs - 1; i >= 0; --i) {
      if (limb[i] == 0) continue;
      int bits = 0;
      for (std::uint64_t l = limb[i]; l != 0; l >>= 1) ++bits;
      return 64 * i + bits;
    }
    return 0;
  }

  constexpr bool bit(int index) const noexcept {
    if (index < 0 || index >= bitCapacity) return false;
    return (limb[index / 64] >> (index % 64)) & 1u;
  }

  // The caller guarantees that the product fits.
  constexpr void multiply(std::uint64_t factor) noexcept {
    std::uint64_t carry = 0;
    for (std::uint64_t& l : limb) {
      Uint128 p = static_cast<Uint128>(l) * factor + carry;
      l = static_cast<std::uint64_t>(p);
      carry = static_cast<std::uint64_t>(p >> 64);
    }
  }

  // Divides in place and returns the remainder.
  constexpr std::uint64_t divide(std::uint64_t divisor) noexcept {
    std::uint64_t rem = 0;
    for (int i = Limbs - 1; i >= 0; --i) {
      Uint128 cur = (static_cast<Uint128>(rem) << 64) | limb[i];
      limb[i] = static_cast<std::uint64_t>(cur / divisor);
      rem = static_cast<std::uint64_t>(cur % divisor);
    }
    return rem;
  }

  constexpr void shiftLeft(int bits) noexcept {
    if (bits <= 0) return;
    const int words = bits / 64, rest = bits % 64;
    for (int i = Limbs - 1; i >= 0; --i) {
      std::uint64_t hi = i - words >= 0 ? limb[i - words] : 0;
      std::uint64_t lo = i - words - 1 >= 0 ? limb[i - words - 1] : 0;
      limb[i] = rest == 0 ? hi : (hi << rest) | (lo >> (64 - rest));
    }
  }

  constexpr void shiftRight(int bits) noexcept {
    if (bits <= 0) return;
    const int words = bits / 64, rest = bits % 64;
    for (int i = 0; i < Limbs; ++i) {
      std::uint64_t lo = i + words < Limbs ? limb[i + words] : 0;
      std::uint64_t hi = i + words + 1 < Limbs ? limb[i + words + 1] : 0;
      limb[i] = rest == 0 ? lo : (lo >> rest) | (hi << (64 - rest));
    }
  }

  // True when the bits below `bits` are all zero.
  constexpr bool lowBitsZero(int bits) const noexcept {
    int i = 0;
    for (; i < Limbs && bits >= 64; ++i, bits -= 64)
      if (limb[i] != 0) return false;
    if (i < Limbs && bits > 0) return (limb[i] & ((std::uint64_t{1} << bits) - 1)) == 0;
    return true;
  }

  // The 64 bits starting at bit `start` (bits beyond the top read as zero).
  constexpr std::uint64_t bitsFrom(int start) const noexcept {
    WideUint copy = *this;
    copy.shiftRight(start);
    return copy.limb[0];
  }

  friend constexpr int compare(const WideUint& a, const WideUint& b) noexcept {
    for (int i = Limbs - 1; i >= 0; --i)
      if (a.limb[i] != b.limb[i]) return a.limb[i] < b.limb[i] ? -1 : 1;
    return 0;
  }
};

}  // namespace textio::detail
