// The G rule's choice between the fixed and the exponential form, and the
// general field writer behind editReal.  Internal to numedit: the
// straight-line writer for the program's requests settles what these rules
// let it settle early and hands everything else, with the value already
// taken apart, to editFiniteValue.
#pragma once

#include "textio/internal_only.h"

#include "textio/numedit/round.h"
#include "textio/numedit/tables.h"
#include "textio/numedit.h"

namespace textio::numedit {

// Rounding raises u by one at most, and raises -2 to -1 only with the
// digits 1000..., which the decision sends to the exponential form too:
// outside u from -1 to d the form is exponential whatever the decision
// digits are.
inline bool exponentialWithoutDecisionDigits(int u, int d) { return u < -1 || u > d; }

// Fixed form with s = u for u from 0 to d, without decision digits of their
// own, when r is N rounded to d significant digits and the decision keeps at
// least d + 1 digits.  A carry in the decision (D1..Dd all 9, D(d+1) >= 5,
// or a carry of that rounding into 10^u) needs N >= 10^u - 5.5 * 10^(u-d-1),
// and then N rounded to d - u places is at least 10^d - 1.  So when that
// rounding stays below 10^d - 1, s = u and r is already the fixed form's
// rounding; otherwise the full decision decides.
inline bool fixedWithoutDecisionDigits(const RoundedInteger& r, int u, int d) {
  return r.exponent == u && r.integer + 1 < pow10Integers[d];
}

// The G decision on N's decision digits: the number s of digits the fixed
// form shows before the point, or -1 for the exponential form.
int fixedIntegerDigits(BinaryValue v, int u, const RealFieldSpec& request);

// editReal for every request and value.
EditStatus editGenerally(float value, const RealFieldSpec& request, char* out) noexcept;

// editReal for a finite non-zero value already taken apart (v, its decimal
// exponent u and its sign), under a request with scale factor 1 and
// d, e >= 0, in a field of width 1 or more.
EditStatus editFiniteValue(BinaryValue v, int u, bool negative, const RealFieldSpec& request, char* out) noexcept;

}  // namespace textio::numedit
