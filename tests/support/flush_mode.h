// The processor's own flush of subnormal numbers, switched on for a test's
// scope: flush-to-zero and denormals-are-zero on x86 (SSE), FZ on 64-bit ARM.
#pragma once

#include <cstdint>

#if defined(__SSE2__)
#include <xmmintrin.h>
#define ULPX_TEST_HAS_FLUSH_MODE 1
#elif defined(__aarch64__)
#define ULPX_TEST_HAS_FLUSH_MODE 1
#endif

namespace flushmode {

#ifdef ULPX_TEST_HAS_FLUSH_MODE
class FlushToZeroMode {
 public:
  FlushToZeroMode() : saved_(read()) { write(saved_ | flushBits); }
  ~FlushToZeroMode() { write(saved_); }
  FlushToZeroMode(const FlushToZeroMode&) = delete;
  FlushToZeroMode& operator=(const FlushToZeroMode&) = delete;

  // True while the flush bits are set (the arithmetic's set-up may clear them).
  static bool active() { return (read() & flushBits) == flushBits; }

 private:
#if defined(__SSE2__)
  static constexpr std::uint64_t flushBits = 0x8000 | 0x0040;  // FTZ | DAZ
  static std::uint64_t read() { return _mm_getcsr(); }
  static void write(std::uint64_t value) { _mm_setcsr(static_cast<unsigned>(value)); }
#else
  static constexpr std::uint64_t flushBits = std::uint64_t{1} << 24;  // FPCR.FZ
  static std::uint64_t read() {
    std::uint64_t value;
    asm volatile("mrs %0, fpcr" : "=r"(value));
    return value;
  }
  static void write(std::uint64_t value) { asm volatile("msr fpcr, %0" : : "r"(value)); }
#endif
  std::uint64_t saved_;
};
#endif

}  // namespace flushmode
