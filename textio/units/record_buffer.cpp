// The record buffer of an output unit: its first allocation and its growth,
// the new memory blank.  The blanking of each new record is in line, with
// the rest of the buffer's use, in units/record_buffer.h.
#include "textio/units/record_buffer.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>

namespace textio {
// The first allocation and the growth of a buffer are rare: calls, never in
// line in the statements that compose records.
[[gnu::cold, gnu::noinline]] bool allocateRecord(RecordBuffer& record) noexcept {
  ULPX_ASSERT(record.data == nullptr, "only an empty buffer gets a first allocation");
  auto* data = static_cast<char*>(std::malloc(defaultRecordLength + spareForTerminator));
  if (data == nullptr) return false;
  std::memset(data, ' ', defaultRecordLength + spareForTerminator);
  record = RecordBuffer{data, defaultRecordLength, 0, 0, false};
  return true;
}

[[gnu::noinline]] bool growRecord(RecordBuffer& record, std::size_t length) noexcept {
  if (record.position > SIZE_MAX / 2 || length > SIZE_MAX / 2) return false;
  std::size_t needed = record.position + length;
  if (needed <= record.capacity) return true;
  std::size_t growth = std::max({needed - record.capacity, std::size_t{512}, record.capacity / 8});
  std::size_t capacity = record.capacity + growth;
  auto* data = static_cast<char*>(std::realloc(record.data, capacity + spareForTerminator));
  if (data == nullptr) return false;
  std::memset(data + record.capacity + spareForTerminator, ' ', growth);
  record.data = data;
  record.capacity = capacity;
  return true;
}

}  // namespace textio
