// The console read statements: the format-directed character read and the
// list-directed read of singles, on the console input unit.
#include "textio/input.h"

#include <algorithm>

#include "textio/check.h"
#include "textio/input/console_records.h"
#include "textio/input/list_read.h"

namespace textio {

Condition readCharacter(char* target, std::size_t length, std::size_t width) {
  ULPX_ASSERT(target != nullptr || length == 0, "the target holds `length` characters");
  std::string_view record;
  // The field is the record's first `width` characters: no more is kept,
  // however long the line.
  if (Condition c = input::consoleRecords().nextRecord(record, width)) return c;
  // A field wider than the target gives its rightmost characters.
  const std::size_t skipped = width > length ? width - length : 0;
  const std::size_t taken = std::min(width, length);
  for (std::size_t i = 0; i < length; ++i) {
    const std::size_t at = skipped + i;
    target[i] = i < taken && at < record.size() ? record[at] : ' ';
  }
  return {};
}

Condition readSingles(float* const* targets, std::size_t count) {
  ULPX_ASSERT(targets != nullptr || count == 0, "one target for each of the `count` items");
  input::ListReader reader(input::consoleRecords());
  if (Condition c = reader.start()) return c;
  for (std::size_t i = 0; i < count; ++i) {
    input::ListValue value;
    if (Condition c = reader.next(value)) return c;
    if (value.kind == input::ListValue::Kind::number) *targets[i] = value.number;
  }
  return {};
}

}  // namespace textio
