// The probe numbers of a value: exponent, fraction and ULP from its bits, the sums x1, x2, x3, and the range count.
#include "explore/probe.h"

#include <bit>

#include "explore/arith.h"
#include "textio/binary32.h"

namespace explore {
namespace {

using textio::binary32::bitsOf;
using textio::binary32::singleOf;
constexpr std::uint32_t halfExponentField = textio::binary32::exponentFieldBits(textio::binary32::exponentBias - 1);  // [0.5, 1)

// Position of the highest set bit of a non-zero subnormal's fraction field.
int leadingBit(std::uint32_t mantissa) noexcept { return 31 - std::countl_zero(mantissa); }

}  // namespace

std::int32_t exponent(float x) noexcept {
  const std::uint32_t bits = bitsOf(x);
  const std::uint32_t field = textio::binary32::exponentFieldOf(bits);
  const std::uint32_t mantissa = textio::binary32::fractionOf(bits);
  if (field == textio::binary32::maxExponentField || (field == 0 && mantissa == 0)) return 0;
  if (field != 0) return static_cast<std::int32_t>(field) - 126;
  // Subnormal: M * 2^-149 with its leading bit at position p is
  // (1.xxx) * 2^(p - 149), which is (0.1xxx) * 2^(p - 148).
  return leadingBit(mantissa) - 148;
}

float fraction(float x) noexcept {
  const std::uint32_t bits = bitsOf(x);
  const std::uint32_t field = textio::binary32::exponentFieldOf(bits);
  const std::uint32_t mantissa = textio::binary32::fractionOf(bits);
  if (field == textio::binary32::maxExponentField) return mantissa != 0 ? singleOf(bits | textio::binary32::quietBit) : x;
  if (field == 0 && mantissa == 0) return x;
  std::uint32_t fractionField = mantissa;
  if (field == 0) {
    // Normalise: shift the leading bit up to the hidden position and drop it.
    fractionField = textio::binary32::fractionOf(mantissa << (textio::binary32::fractionBits - leadingBit(mantissa)));
  }
  return singleOf((bits & textio::binary32::signMask) | halfExponentField | fractionField);
}

float ulp(std::int32_t exponentOfX) noexcept {
  const int k = exponentOfX - 24;  // the ULP is 2^k, -172 <= k <= 104 for a value's exponent
  if (k >= 1 - textio::binary32::exponentBias) return singleOf(textio::binary32::exponentFieldBits(k + textio::binary32::exponentBias));
  if (k >= textio::binary32::minLastBitExponent) return singleOf(1u << (k - textio::binary32::minLastBitExponent));
  // 2^-150 is halfway between 0 and 2^-149 and goes to the even side; every
  // smaller power of two is nearer to 0.
  return 0.0f;
}

Probes probes(float x, float ulp) noexcept {
  Probes p;
  p.x1 = addSingle(x, ulp);
  p.x2 = addSingle(x, multiplySingle(ulp, 0.5f));
  p.x3 = addSingle(x, multiplySingle(ulp, 0.25f));
  return p;
}

std::int32_t digitCount(std::int32_t n) noexcept {
  // Counted on the magnitude in 64 bits so that -2^31 is no special case.
  std::int64_t magnitude = n < 0 ? -static_cast<std::int64_t>(n) : n;
  std::int32_t count = n < 0 ? 2 : 1;
  while (magnitude >= 10) {
    magnitude /= 10;
    ++count;
  }
  return count;
}

std::int32_t rangeCount(float xStart, float xEnd, float xStep) noexcept {
  const float reach = subtractSingle(addSingle(xEnd, xStep), xStart);
  return countFromQuotient(divideSingle(reach, xStep));
}

}  // namespace explore
