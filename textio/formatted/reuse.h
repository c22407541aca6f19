// Edited field texts kept for reuse by the compiled formats: a sweep edits
// the same value under the same request again and again (the ULP of every
// value of a binade, a difference equal to that ULP, a probe equal to its
// value, the exponent of every value of a binade), and copying a text back
// costs a small part of editing it anew.
#pragma once

#include "textio/compiled_path_only.h"

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "textio/check.h"
#include "textio/numedit.h"

namespace textio::formatted {

// Texts longer than this are edited every time: no field of the program is
// wider, and a cache of wide texts would cost more to fill than it saves.
inline constexpr std::int32_t maxReusedWidth = 16;

// Recent texts of one request, each in the slot that its key hashes to (a
// multiplicative hash: the values a block edits, a value and its neighbour
// one bit up, or a ULP and its half and quarter, fall in different slots).
// A key is the exact input the text was edited from, widened so that the
// empty key matches no input at all; a text is only ever found under the
// key it was edited from, so a shared slot costs an edit, never a byte.
template <std::int32_t Width>
struct RecentTexts {
  static constexpr int slotBits = 3;
  static constexpr std::uint64_t emptyKey = ~std::uint64_t{0};

  struct Slot {
    std::uint64_t key = emptyKey;
    char text[Width] = {};
  };
  Slot slot[std::size_t{1} << slotBits];

  static std::size_t slotOf(std::uint64_t key) noexcept {
    return static_cast<std::size_t>((key * 0x9E3779B97F4A7C15u) >> (64 - slotBits));
  }

  // Copies the text of `wanted` to `out` and returns true when it is here.
  bool copyIfHeld(std::uint64_t wanted, char* out, std::size_t width) const noexcept {
    const Slot& held = slot[slotOf(wanted)];
    if (held.key != wanted) return false;
    std::memcpy(out, held.text, width);
    return true;
  }

  void keep(std::uint64_t edited, const char* out, std::size_t width) noexcept {
    Slot& kept = slot[slotOf(edited)];
    std::memcpy(kept.text, out, width);
    kept.key = edited;
  }
};

// One cache for each real request of the compiled formats: the request is
// the cache's identity, so a text is only ever found for the request, and
// the very bits, it was edited for.
template <RealFieldSpec Request>
inline RecentTexts<Request.width> realTexts;

// editReal for a request known at build time, through its cache.  The
// status is not kept: format-directed output writes a field of asterisks
// like any other.
template <RealFieldSpec Request>
inline void editRealReusing(float value, char* out) noexcept {
  static_assert(Request.width >= 1 && Request.width <= maxReusedWidth, "only narrow fields are kept");
  constexpr auto width = static_cast<std::size_t>(Request.width);
  RecentTexts<Request.width>& cache = realTexts<Request>;
  const std::uint64_t key = std::bit_cast<std::uint32_t>(value);
  if (cache.copyIfHeld(key, out, width)) return;
  editReal(value, Request, out);
  cache.keep(key, out, width);
}

// The integer fields of the compiled formats, whose width may be asked of
// the program at run time: the width is part of the key.
inline RecentTexts<maxReusedWidth> integerTexts;

// editInteger through the cache, for a width from 1 to maxReusedWidth.
inline void editIntegerReusing(std::int32_t value, std::int32_t width, char* out) noexcept {
  ULPX_ASSERT(width >= 1 && width <= maxReusedWidth, "only narrow fields are kept");
  const std::uint64_t key = std::uint64_t{static_cast<std::uint32_t>(width)} << 32 | static_cast<std::uint32_t>(value);
  const auto length = static_cast<std::size_t>(width);
  if (integerTexts.copyIfHeld(key, out, length)) return;
  editInteger(value, width, out);
  integerTexts.keep(key, out, length);
}

}  // namespace textio::formatted
