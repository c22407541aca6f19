// Console input: records, character reads and list-directed reads.
#pragma once

#include <cstddef>

#include "textio/condition.h"

namespace textio {

// Format-directed character read of one record into a target of `length`
// characters through a field of `width` characters (S2: 260/260, S32: 1/1).
Condition readCharacter(char* target, std::size_t length, std::size_t width);

// List-directed read of singles into targets[0..count).
Condition readSingles(float* const* targets, std::size_t count);

}  // namespace textio
