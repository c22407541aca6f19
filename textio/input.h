// Console input, the program's two read statements: the format-directed
// character read and the list-directed read of singles.
//
// Every read works on the console input unit (-4).  A condition is returned
// with that unit and, for a failed read, the operating system's error code:
//   endOfFile            end of input before a record (or a value)
//   readError            a read failure other than end of input (osError set)
//   listSyntaxError      list-directed syntax error
//   conversionError      a value that cannot be converted to a single
//   noInputBufferMemory  no memory for a longer input line
#pragma once

#include <cstddef>

#include "textio/condition.h"

namespace textio {

// Format-directed character read of one record into a target of `length`
// characters through a field of `width` characters (the file name: 260/260,
// the reply to the continuation question: 1/1).
// The field is the record's first `width` characters, blank-padded; when the
// field is wider than the target its rightmost `length` characters are taken,
// when it is narrower the target is completed with blanks.
Condition readCharacter(char* target, std::size_t length, std::size_t width);

// List-directed read of singles into targets[0..count).  A null value or a
// slash leaves a target as it was; targets assigned before a condition keep
// their new values.
Condition readSingles(float* const* targets, std::size_t count);

}  // namespace textio
