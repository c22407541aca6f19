// Format builders that only the tests' formats use: the program's own
// formats have no repeated data edit descriptor.
#pragma once

#include "textio/internal_only.h"

#include <cstdint>

#include "textio/formatted.h"

namespace textio::descriptors {

// r fields of one data edit descriptor: rA, rGw.d, rIw.
constexpr Descriptor repeated(std::int32_t r, Descriptor field) {
  if (r < 1) throw "a repeat count is at least 1";
  if (field.kind != DescriptorKind::characterField && field.kind != DescriptorKind::realField &&
      field.kind != DescriptorKind::integerField)
    throw "only data edit descriptors take a repeat count here";
  field.repeat = r;
  return field;
}

}  // namespace textio::descriptors
