// The console input unit's record source: lines taken from the descriptor
// one byte or one request at a time, end of input, read failures, the
// growing buffer, and the test entry points that re-attach the unit.
#include "textio/input/console_records.h"

#include <cstdlib>
#include <cstring>
#include <limits>

#include "textio/check.h"

namespace textio {
namespace input {

void* systemReallocate(void* block, std::size_t size) noexcept { return std::realloc(block, size); }

BufferReallocate bufferReallocate = systemReallocate;

void ConsoleRecords::attach(platform::Handle handle, ConsoleReadMode mode) noexcept {
  release();
  handle_ = handle;
  mode_ = mode;
}

void ConsoleRecords::release() noexcept {
  std::free(data_);
  data_ = nullptr;
  capacity_ = filled_ = consumed_ = 0;
}

Condition ConsoleRecords::nextRecord(std::string_view& record, std::size_t keep) noexcept {
  dropConsumed();
  resolveMode();
  // One character more than kept is held, so that a CR before the line end
  // of a record that fits is recognised and dropped.
  const std::size_t held = keep < wholeRecord ? keep + 1 : wholeRecord;
  bool cut = false;  // characters beyond `held` were dropped
  std::size_t scanned = 0;
  std::size_t end = 0;
  for (;;) {
    const void* lf = filled_ > scanned ? std::memchr(data_ + scanned, '\n', filled_ - scanned) : nullptr;
    if (lf != nullptr) {
      end = static_cast<std::size_t>(static_cast<const char*>(lf) - data_);
      consumed_ = end + 1;
      if (Condition c = giveBackWhatFollows()) return c;
      break;
    }
    // Everything held belongs to this record: what lies beyond `held` goes.
    if (filled_ > held) {
      filled_ = held;
      cut = true;
    }
    scanned = filled_;
    bool atEnd = false;
    int endError = 0;
    if (Condition c = readMore(atEnd, endError)) return c;
    if (atEnd) {
      // A last line without its line end is still a record.
      if (filled_ == 0) return inputCondition(message::endOfFile, endError);
      end = consumed_ = filled_;
      break;
    }
  }
  if (!cut && end > 0 && data_[end - 1] == '\r') --end;
  record = std::string_view(data_, end < keep ? end : keep);
  return {};
}

// In block mode, the bytes read beyond the record's line end are given back
// to the file, whose position is then just after it: later input stays
// unread, for whoever reads the file next.
Condition ConsoleRecords::giveBackWhatFollows() noexcept {
  if (mode_ != ConsoleReadMode::fileBlocks || filled_ == consumed_) return {};
  if (platform::ErrorCode error = platform::stepBack(handle_, filled_ - consumed_))
    return inputCondition(message::readError, error);
  filled_ = consumed_;
  return {};
}

void ConsoleRecords::dropConsumed() noexcept {
  if (consumed_ == 0) return;
  ULPX_ASSERT(consumed_ <= filled_, "the current record lies within the bytes held");
  std::memmove(data_, data_ + consumed_, filled_ - consumed_);
  filled_ -= consumed_;
  consumed_ = 0;
}

void ConsoleRecords::resolveMode() noexcept {
  if (mode_ != ConsoleReadMode::automatic) return;
  switch (platform::inputKind(handle_)) {
    case platform::InputKind::terminal:
      mode_ = ConsoleReadMode::wholeLines;
      break;
    case platform::InputKind::regularFile:
      mode_ = ConsoleReadMode::fileBlocks;
      break;
    case platform::InputKind::other:
      mode_ = ConsoleReadMode::singleBytes;
      break;
  }
}

// Appends at least one byte to the buffer, or reports the end of input
// (with the error code of a broken pipe, which ends input too).
Condition ConsoleRecords::readMore(bool& atEnd, int& endError) noexcept {
  if (filled_ == capacity_) {
    if (Condition c = grow()) return c;
  }
  if (mode_ == ConsoleReadMode::fileBlocks) growToABlock();
  ULPX_ASSERT(filled_ < capacity_, "room for at least one more byte");
  const std::size_t request = mode_ == ConsoleReadMode::singleBytes ? 1 : capacity_ - filled_;
  std::size_t got = 0;
  const platform::ErrorCode error = platform::readSome(handle_, data_ + filled_, request, got);
  if (error != 0 && !platform::errorEndsInput(error)) return inputCondition(message::readError, error);
  filled_ += got;
  atEnd = got == 0;
  endError = error;
  return {};
}

// Block reads from a file are worth a system call when the block is large:
// a long line then takes few.  Without the memory for it, the reads are
// smaller, and nothing else changes.
void ConsoleRecords::growToABlock() noexcept {
  constexpr std::size_t blockBytes = 64 * 1024;
  if (capacity_ >= blockBytes) return;
  void* grown = bufferReallocate(data_, blockBytes);
  if (grown == nullptr) return;
  data_ = static_cast<char*>(grown);
  capacity_ = blockBytes;
}

// Doubles the buffer; a line has no length limit but the memory there is.
Condition ConsoleRecords::grow() noexcept {
  constexpr std::size_t initialCapacity = 256;
  if (capacity_ > std::numeric_limits<std::size_t>::max() / 2) return inputCondition(message::noInputBufferMemory);
  const std::size_t capacity = capacity_ == 0 ? initialCapacity : capacity_ * 2;
  void* grown = bufferReallocate(data_, capacity);
  if (grown == nullptr) return inputCondition(message::noInputBufferMemory);
  data_ = static_cast<char*>(grown);
  capacity_ = capacity;
  return {};
}

ConsoleRecords& consoleRecords() noexcept {
  static ConsoleRecords unit;
  return unit;
}

}  // namespace input
}  // namespace textio
