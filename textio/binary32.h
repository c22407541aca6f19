// The IEEE binary32 bit layout: sign, exponent and fraction fields, the
// bias, and the casts between a single and its bit pattern.  Every layer
// that takes a single apart (the arithmetic, decimal input, field editing,
// the tests and tools) reads the layout from here.
#pragma once

#include <bit>
#include <cstdint>

namespace textio::binary32 {

inline constexpr std::uint32_t signMask = 0x8000'0000u;
inline constexpr std::uint32_t exponentMask = 0x7F80'0000u;
inline constexpr std::uint32_t fractionMask = 0x007F'FFFFu;
inline constexpr std::uint32_t magnitudeMask = exponentMask | fractionMask;
inline constexpr std::uint32_t quietBit = 0x0040'0000u;

inline constexpr int fractionBits = 23;
inline constexpr int significandBits = fractionBits + 1;
inline constexpr int exponentBias = 127;
inline constexpr std::uint32_t maxExponentField = exponentMask >> fractionBits;

// The significand's implicit leading bit of a normal single.
inline constexpr std::uint32_t hiddenBit = std::uint32_t{1} << fractionBits;
// Binary exponent of the last significand bit of the smallest normals and
// of every subnormal: a subnormal is fraction * 2^minLastBitExponent.
inline constexpr int minLastBitExponent = 1 - exponentBias - fractionBits;  // -149
// Subtracted from a normal's exponent field to weigh its integer significand.
inline constexpr int significandExponentOffset = exponentBias + fractionBits;  // 150

inline constexpr std::uint32_t infinityBits = exponentMask;
inline constexpr std::uint32_t positiveQuietNaN = exponentMask | quietBit;
inline constexpr std::uint32_t negativeQuietNaN = signMask | positiveQuietNaN;
inline constexpr std::uint32_t largestFiniteBits = infinityBits - 1;

constexpr std::uint32_t bitsOf(float x) noexcept { return std::bit_cast<std::uint32_t>(x); }
constexpr float singleOf(std::uint32_t bits) noexcept { return std::bit_cast<float>(bits); }

constexpr bool signOf(std::uint32_t bits) noexcept { return (bits & signMask) != 0; }
constexpr std::uint32_t exponentFieldOf(std::uint32_t bits) noexcept {
  return (bits & exponentMask) >> fractionBits;
}
constexpr std::uint32_t fractionOf(std::uint32_t bits) noexcept { return bits & fractionMask; }
constexpr std::uint32_t magnitudeOf(std::uint32_t bits) noexcept { return bits & magnitudeMask; }

// The exponent field of 2^k for a normal power of two.
constexpr std::uint32_t exponentFieldBits(int biasedExponent) noexcept {
  return static_cast<std::uint32_t>(biasedExponent) << fractionBits;
}

}  // namespace textio::binary32
