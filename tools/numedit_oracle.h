// An independent model of numeric field editing and the comparison loop
// that checks textio::editReal against it.
//
// The model is written for plainness, not speed: it takes the exact
// decimal expansion of a single from glibc's printf (exact for every
// double, and a single widens to a double exactly), rounds decimal strings
// by hand, and follows the editing rules step by step with std::string.
// It shares no code with the field editor (textio/numedit_*), only the
// binary32 layout constants and the program's list of requests
// (explore/layouts.h).
#pragma once

#include <algorithm>
#include <atomic>
#include <bit>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "explore/layouts.h"
#include "textio/binary32.h"
#include "textio/numedit.h"

namespace numedit_oracle {

// ---------------------------------------------------------------------------
// Requests

struct Request {
  std::int32_t width;
  std::int16_t digits;
  std::int16_t exponentDigits;  // 0: none given
  bool zeroAsFixed;
};

inline std::string describe(const Request& r) {
  char text[64];
  std::snprintf(text, sizeof text, "1PG%d.%d%s%.0d (zero %s)", r.width, r.digits, r.exponentDigits > 0 ? "E" : "",
                r.exponentDigits, r.zeroAsFixed ? "fixed" : "exponential");
  return text;
}

// The model edits under scale factor 1 only, the program's one scale.
static_assert([] {
  for (const textio::RealFieldSpec& request : explore::layouts::fieldRequests)
    if (request.scale != 1) return false;
  return true;
}(), "the model edits under scale factor 1");

// The four requests of the program, as its layouts make them.
inline const std::vector<Request>& programRequests() {
  static const std::vector<Request> requests = [] {
    std::vector<Request> out;
    for (const textio::RealFieldSpec& request : explore::layouts::fieldRequests)
      out.push_back({request.width, request.digits, request.exponentDigits, request.zeroAsFixed});
    return out;
  }();
  return requests;
}

// Every request near the program's own: widths 12 to 17, 3 to 8 digits,
// no exponent width or one of 1 to 3 digits, zero in either form.  The
// editor has a straight-line path for part of this family; the family
// reaches past that path's limits on every side.
inline const std::vector<Request>& nearbyRequests() {
  static const std::vector<Request> requests = [] {
    std::vector<Request> out;
    for (std::int32_t width = 12; width <= 17; ++width)
      for (std::int16_t digits = 3; digits <= 8; ++digits)
        for (std::int16_t exponentDigits = 0; exponentDigits <= 3; ++exponentDigits)
          for (bool zeroAsFixed : {true, false}) out.push_back({width, digits, exponentDigits, zeroAsFixed});
    return out;
  }();
  return requests;
}

// ---------------------------------------------------------------------------
// Exact decimal value

// A positive value as 0.digits times 10^u, digits without trailing zeros.
struct Exact {
  std::string digits;
  int u = 0;
};

inline Exact exactExpansion(float positive) {
  // A single has at most 112 significant digits; 130 leaves a margin that
  // must come out as zeros.
  constexpr int precision = 130;
  char text[precision + 16];
  std::snprintf(text, sizeof text, "%.*e", precision, static_cast<double>(positive));
  Exact ex;
  ex.digits += text[0];
  ex.digits.append(text + 2, precision);
  const char* e = std::strchr(text, 'e');
  ex.u = std::atoi(e + 1) + 1;
  if (ex.digits.find_first_not_of('0', 120) != std::string::npos) {
    std::fprintf(stderr, "oracle: expansion of %a is not exact\n", static_cast<double>(positive));
    std::abort();
  }
  ex.digits.erase(ex.digits.find_last_not_of('0') + 1);
  return ex;
}

// The decimal digits of round(N * 10^places) (ties to even), without
// leading zeros; "0" when it rounds to zero.  places may be negative.
inline std::string roundScaled(const Exact& ex, long places) {
  const long integerLength = ex.u + places;  // digits of N * 10^places before its point
  std::string integer, fraction;
  if (integerLength <= 0) {
    integer = "0";
    fraction = std::string(static_cast<std::size_t>(-integerLength), '0') + ex.digits;
  } else if (static_cast<std::size_t>(integerLength) >= ex.digits.size()) {
    integer = ex.digits + std::string(static_cast<std::size_t>(integerLength) - ex.digits.size(), '0');
  } else {
    integer = ex.digits.substr(0, static_cast<std::size_t>(integerLength));
    fraction = ex.digits.substr(static_cast<std::size_t>(integerLength));
  }
  bool up = false;
  if (!fraction.empty()) {
    const bool restNonZero = fraction.find_first_not_of('0', 1) != std::string::npos;
    if (fraction[0] > '5' || (fraction[0] == '5' && restNonZero)) up = true;
    if (fraction[0] == '5' && !restNonZero) up = (integer.back() - '0') % 2 == 1;
  }
  if (up) {
    std::size_t i = integer.size();
    while (i > 0 && integer[i - 1] == '9') integer[--i] = '0';
    if (i == 0) integer.insert(integer.begin(), '1');
    else ++integer[i - 1];
  }
  const std::size_t first = integer.find_first_not_of('0');
  return first == std::string::npos ? "0" : integer.substr(first);
}

// ---------------------------------------------------------------------------
// Field rules

struct Field {
  std::string text;
  bool overflow = false;
};

inline Field stars(const Request& r) { return {std::string(static_cast<std::size_t>(r.width), '*'), true}; }

inline Field rightJustify(const std::string& text, std::size_t width) {
  return {std::string(width - text.size(), ' ') + text, false};
}

inline int trailingBlanks(const Request& r) { return r.exponentDigits > 0 ? r.exponentDigits + 2 : 4; }

// Fixed form with width W and D fraction digits, then n blanks.
inline Field fixedForm(const Exact* ex, bool negative, int fractionDigits, const Request& r) {
  const int n = trailingBlanks(r);
  const int width = r.width - n;
  const std::string rounded = ex == nullptr ? "0" : roundScaled(*ex, fractionDigits);
  const bool zero = rounded == "0";
  std::string integerPart, fractionPart;
  if (zero) {
    fractionPart = std::string(fractionDigits, '0');
  } else if (static_cast<int>(rounded.size()) > fractionDigits) {
    integerPart = rounded.substr(0, rounded.size() - fractionDigits);
    fractionPart = rounded.substr(rounded.size() - fractionDigits);
  } else {
    fractionPart = std::string(fractionDigits - rounded.size(), '0') + rounded;
  }
  const std::string sign = negative && !zero ? "-" : "";
  std::string text = sign + integerPart + "." + fractionPart;
  if (integerPart.empty() && static_cast<int>(text.size()) + 1 <= width) text = sign + "0." + fractionPart;
  if (width < 0 || static_cast<int>(text.size()) > width) return stars(r);
  return {rightJustify(text, width).text + std::string(n, ' '), false};
}

inline std::string exponentText(int x, const Request& r, bool& fits) {
  const int magnitude = std::abs(x);
  std::string digits = std::to_string(magnitude);
  const std::string sign = x < 0 ? "-" : "+";
  fits = true;
  if (r.exponentDigits == 0) {
    if (magnitude <= 99) return "E" + sign + (magnitude < 10 ? "0" : "") + digits;
    return sign + digits;
  }
  if (static_cast<int>(digits.size()) > r.exponentDigits) fits = false;
  return "E" + sign + std::string(std::max<int>(0, r.exponentDigits - static_cast<int>(digits.size())), '0') +
         digits;
}

inline Field exponentialForm(const Exact& ex, bool negative, const Request& r) {
  const long places = r.digits + 1 - ex.u;
  const std::string rounded = roundScaled(ex, places);  // d + 1 digits, or d + 2 after a carry
  const int u = static_cast<int>(static_cast<long>(rounded.size()) - places);
  std::string text = negative ? "-" : "";
  text += rounded.substr(0, 1) + "." + rounded.substr(1, static_cast<std::size_t>(r.digits));
  bool fits;
  text += exponentText(u - 1, r, fits);
  if (!fits || static_cast<int>(text.size()) > r.width) return stars(r);
  return rightJustify(text, static_cast<std::size_t>(r.width));
}

inline Field exponentialZero(const Request& r) {
  const int e = r.exponentDigits > 0 ? r.exponentDigits : 2;
  std::string text(".");
  text.append(static_cast<std::size_t>(r.digits), '0').append("E+").append(static_cast<std::size_t>(e), '0');
  if (static_cast<int>(text.size()) + 1 <= r.width) text.insert(0, 1, '0');
  if (static_cast<int>(text.size()) > r.width) return stars(r);
  return rightJustify(text, static_cast<std::size_t>(r.width));
}

inline Field blankThenWord(const std::string& word, const Request& r) {
  if (static_cast<int>(word.size()) + 1 > r.width) return stars(r);
  return {" " + word + std::string(r.width - 1 - word.size(), ' '), false};
}

// The G decision, taken on the decision digits.  Returns the fixed form's
// integer digit count s, or -1 for the exponential form.
inline int decide(const Exact& ex, const Request& r) {
  const int d = r.digits;
  const long q = d <= 9 ? 9 : d + 2;
  const long p = std::min<long>(r.width, q + ex.u);
  if (q + ex.u < 1) return -1;
  const long places = p - ex.u;
  const std::string decision = roundScaled(ex, places);
  const int u = static_cast<int>(static_cast<long>(decision.size()) - places);
  auto digit = [&](int i) { return i < static_cast<int>(decision.size()) ? decision[i] : '0'; };
  if (u < -1 || u > d) return -1;
  bool allNines = true;
  for (int i = 0; i < d; ++i) allNines = allNines && digit(i) == '9';
  if (allNines && digit(d) >= '5') return u >= d ? -1 : u + 1;
  return u == -1 ? -1 : u;
}

// What a request must produce for the single with these bits.  `ex` is the
// exact expansion of the magnitude when the value is finite and non-zero.
inline Field expectedField(std::uint32_t bits, const Exact* ex, const Request& r) {
  const bool negative = textio::binary32::signOf(bits);
  const std::uint32_t magnitude = textio::binary32::magnitudeOf(bits);
  if (magnitude > textio::binary32::infinityBits) {
    if (r.exponentDigits > 0) return blankThenWord("NaN", r);
    if (r.width < 3) return stars(r);
    return rightJustify("NaN", static_cast<std::size_t>(r.width));
  }
  if (magnitude == textio::binary32::infinityBits) return blankThenWord(negative ? "-Infinity" : "Infinity", r);
  if (magnitude == 0) {
    if (!r.zeroAsFixed) return exponentialZero(r);
    if (r.digits - 1 < 0) return stars(r);
    return fixedForm(nullptr, false, r.digits - 1, r);
  }
  const int s = decide(*ex, r);
  if (s < 0) return exponentialForm(*ex, negative, r);
  return fixedForm(ex, negative, r.digits - s, r);
}

inline bool needsExpansion(std::uint32_t bits) {
  const std::uint32_t magnitude = textio::binary32::magnitudeOf(bits);
  return magnitude != 0 && magnitude < textio::binary32::infinityBits;
}

// ---------------------------------------------------------------------------
// Comparison

struct Mismatch {
  std::uint32_t bits;
  Request request;
  Field expected;
  Field got;
};

class Checker {
 public:
  explicit Checker(std::size_t maxKept) : maxKept_(maxKept) {}

  // Checks one pattern under the given requests.
  void check(std::uint32_t bits, const std::vector<Request>& requests) {
    Exact ex;
    const bool finite = needsExpansion(bits);
    if (finite) ex = exactExpansion(textio::binary32::singleOf(textio::binary32::magnitudeOf(bits)));
    for (const Request& r : requests) compare(bits, finite ? &ex : nullptr, r);
  }

  void compare(std::uint32_t bits, const Exact* ex, const Request& r) {
    constexpr int guard = 8;
    constexpr char guardByte = '\x5A';
    std::string buffer(static_cast<std::size_t>(r.width) + 2 * guard, guardByte);
    const textio::RealFieldSpec request{r.width, r.digits, r.exponentDigits, 1, r.zeroAsFixed};
    const textio::EditStatus status = textio::editReal(textio::binary32::singleOf(bits), request, buffer.data() + guard);
    Field got{buffer.substr(guard, static_cast<std::size_t>(r.width)), status == textio::EditStatus::overflow};
    const bool guardsIntact = buffer.find_first_not_of(guardByte, 0) == guard &&
                              buffer.find_first_not_of(guardByte, guard + r.width) == std::string::npos;
    if (!guardsIntact) got.text = "<wrote outside the field> " + buffer;
    checks_.fetch_add(1, std::memory_order_relaxed);
    const Field expected = expectedField(bits, ex, r);
    if (guardsIntact && got.text == expected.text && got.overflow == expected.overflow) return;
    mismatches_.fetch_add(1, std::memory_order_relaxed);
    std::lock_guard<std::mutex> lock(mutex_);
    if (kept_.size() < maxKept_) kept_.push_back({bits, r, expected, got});
  }

  std::uint64_t checks() const { return checks_.load(); }
  std::uint64_t mismatches() const { return mismatches_.load(); }
  const std::vector<Mismatch>& kept() const { return kept_; }

 private:
  std::size_t maxKept_;
  std::atomic<std::uint64_t> checks_{0};
  std::atomic<std::uint64_t> mismatches_{0};
  std::mutex mutex_;
  std::vector<Mismatch> kept_;
};

inline std::string showField(const Field& f) {
  std::string s = "\"" + f.text + "\"";
  if (f.overflow) s += " overflow";
  return s;
}

inline void printMismatches(const Checker& c, std::FILE* to) {
  for (const Mismatch& m : c.kept()) {
    std::fprintf(to, "bits 0x%08X (%.9g) %s: expected %s, got %s\n", m.bits,
                 static_cast<double>(textio::binary32::singleOf(m.bits)), describe(m.request).c_str(),
                 showField(m.expected).c_str(), showField(m.got).c_str());
  }
}

// Runs work(index) for every index in [0, count) on `threads` threads, in
// chunks handed out in order.
template <typename Work>
void runParallel(std::uint64_t count, unsigned threads, Work work) {
  constexpr std::uint64_t chunk = 1u << 16;
  std::atomic<std::uint64_t> next{0};
  std::vector<std::thread> pool;
  for (unsigned t = 0; t < std::max(threads, 1u); ++t) {
    pool.emplace_back([&] {
      for (;;) {
        const std::uint64_t begin = next.fetch_add(chunk);
        if (begin >= count) return;
        const std::uint64_t end = std::min(count, begin + chunk);
        for (std::uint64_t i = begin; i < end; ++i) work(i);
      }
    });
  }
  for (std::thread& t : pool) t.join();
}

// ---------------------------------------------------------------------------
// Boundary patterns: the places where the rules switch or round.

using textio::binary32::bitsOf;

inline void addWithNeighbours(std::vector<std::uint32_t>& out, std::uint32_t bits, int reach) {
  for (int i = -reach; i <= reach; ++i) {
    const std::int64_t b = static_cast<std::int64_t>(bits) + i;
    if (b >= 0 && b < textio::binary32::infinityBits) out.push_back(static_cast<std::uint32_t>(b));
  }
}

inline std::vector<std::uint32_t> boundaryPatterns() {
  std::vector<std::uint32_t> out;
  // Zeros, infinities and NaNs with several payloads.
  for (std::uint32_t b : {0x00000000u, 0x7F800000u, 0x7FC00000u, 0x7F800001u, 0x7FBFFFFFu, 0x7FC00001u,
                          0x7FFFFFFFu, 0x7FA5A5A5u, 0x7FD00000u})
    out.push_back(b);
  // Powers of ten (the 0.1 and 10^d switch points among them) and the
  // values just below them that round up to them under 6 to 10 digits.
  for (int j = -46; j <= 39; ++j) {
    const std::string power = "1e" + std::to_string(j);
    addWithNeighbours(out, bitsOf(std::strtof(power.c_str(), nullptr)), 16);
    for (int nines = 5; nines <= 10; ++nines) {
      const std::string below = "0." + std::string(nines, '9') + "5e" + std::to_string(j);
      addWithNeighbours(out, bitsOf(std::strtof(below.c_str(), nullptr)), 4);
    }
  }
  // Values with few significant bits: every exact decimal tie and exact
  // integer a field can meet among them (1.0078125 = 129/128, 2^-11, 2^-12
  // and all other powers of two, the program's ULPs).
  for (std::uint32_t m = 1; m < (1u << 10); m += 2)
    for (int e = textio::binary32::minLastBitExponent; e <= textio::binary32::exponentBias; ++e) {
      const float f = std::ldexp(static_cast<float>(m), e);
      if (std::isfinite(f) && f != 0.0f && std::ldexp(f, -e) == static_cast<float>(m)) out.push_back(bitsOf(f));
    }
  for (std::uint32_t m = (1u << 10) + 1; m < (1u << 14); m += 2)
    for (int e = -24; e <= 0; ++e) out.push_back(bitsOf(std::ldexp(static_cast<float>(m), e)));
  // Subnormals at both ends, the smallest normals, the largest finite values.
  addWithNeighbours(out, 0x00000000u, 1000);
  addWithNeighbours(out, 0x00800000u, 1000);
  addWithNeighbours(out, textio::binary32::largestFiniteBits, 1000);
  // Values the editing rules single out.
  for (const char* text : {"1.0078125", "1.0234375", "0.50390625", "0.099999994", "0.99999994", "999999.5",
                           "999999.4375", "9999999.0", "1.0e7", "1.0e-5", "3.4028235e38", "123.456", "0.75", "2.5"})
    addWithNeighbours(out, bitsOf(std::strtof(text, nullptr)), 2);
  // Both signs of everything.
  const std::size_t positives = out.size();
  for (std::size_t i = 0; i < positives; ++i) out.push_back(out[i] | textio::binary32::signMask);
  std::sort(out.begin(), out.end());
  out.erase(std::unique(out.begin(), out.end()), out.end());
  return out;
}

// Random patterns from a seed (all 2^32 patterns equally likely).
inline std::vector<std::uint32_t> randomPatterns(std::uint64_t count, std::uint64_t seed) {
  std::mt19937_64 rng(seed);
  std::vector<std::uint32_t> out(count);
  for (auto& b : out) b = static_cast<std::uint32_t>(rng());
  return out;
}

// Random requests beyond the program's own: widths 1 to 40, 0 to 22
// digits, no exponent width or 1 to 4 digits, either zero form.
inline std::vector<Request> randomRequests(std::uint64_t count, std::uint64_t seed) {
  std::mt19937_64 rng(seed);
  std::vector<Request> out(count);
  for (auto& r : out) {
    r.width = static_cast<std::int32_t>(1 + rng() % 40);
    r.digits = static_cast<std::int16_t>(rng() % 23);
    r.exponentDigits = static_cast<std::int16_t>(rng() % 5);
    r.zeroAsFixed = rng() % 2 == 0;
  }
  return out;
}

// Checks every pattern under every program request.
inline void checkPatterns(Checker& checker, const std::vector<std::uint32_t>& patterns, unsigned threads) {
  runParallel(patterns.size(), threads,
              [&](std::uint64_t i) { checker.check(patterns[i], programRequests()); });
}

// Checks every pattern under every nearby request.
inline void checkNearby(Checker& checker, const std::vector<std::uint32_t>& patterns, unsigned threads) {
  runParallel(patterns.size(), threads, [&](std::uint64_t i) { checker.check(patterns[i], nearbyRequests()); });
}

// Checks pattern i under request i.
inline void checkPairs(Checker& checker, const std::vector<std::uint32_t>& patterns,
                       const std::vector<Request>& requests, unsigned threads) {
  runParallel(std::min(patterns.size(), requests.size()), threads, [&](std::uint64_t i) {
    const std::vector<Request> one{requests[i]};
    checker.check(patterns[i], one);
  });
}

}  // namespace numedit_oracle
