// The hash by which the page knows its results file again: 32-bit FNV-1a,
// simple enough for the page's script to compute the same way.
#pragma once

#include <cstdint>
#include <string_view>

namespace plot {

constexpr std::uint32_t fingerprintStart = 2166136261u;
// The file's first bytes that the page hashes whole.
constexpr std::uint64_t fingerprintHeadBytes = std::uint64_t{1} << 20;

inline std::uint32_t fingerprint(std::string_view bytes, std::uint32_t hash = fingerprintStart) {
  for (const char c : bytes) {
    hash ^= static_cast<unsigned char>(c);
    hash *= 16777619u;
  }
  return hash;
}

}  // namespace plot
