// The console input unit's record source: lines taken from the descriptor
// one byte or one request at a time, end of input, read failures, the
// growing buffer, and the test entry points that re-attach the unit.
#include "textio/console_records.h"

#include <cstdlib>
#include <cstring>
#include <limits>

#include "textio/check.h"

namespace textio {
namespace detail {
namespace {

void* systemReallocate(void* block, std::size_t size) noexcept { return std::realloc(block, size); }

InputBufferReallocate bufferReallocate = systemReallocate;

}  // namespace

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

Condition ConsoleRecords::nextRecord(std::string_view& record) noexcept {
  dropConsumed();
  resolveMode();
  std::size_t scanned = 0;
  std::size_t end = 0;
  for (;;) {
    const void* lf = filled_ > scanned ? std::memchr(data_ + scanned, '\n', filled_ - scanned) : nullptr;
    if (lf != nullptr) {
      end = static_cast<std::size_t>(static_cast<const char*>(lf) - data_);
      consumed_ = end + 1;
      break;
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
  if (end > 0 && data_[end - 1] == '\r') --end;
  record = std::string_view(data_, end);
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
  if (mode_ == ConsoleReadMode::automatic)
    mode_ = platform::isTerminal(handle_) ? ConsoleReadMode::wholeLines : ConsoleReadMode::singleBytes;
}

// Appends at least one byte to the buffer, or reports the end of input
// (with the error code of a broken pipe, which ends input too).
Condition ConsoleRecords::readMore(bool& atEnd, int& endError) noexcept {
  if (filled_ == capacity_) {
    if (Condition c = grow()) return c;
  }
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

}  // namespace detail

void attachConsoleInput(std::intptr_t handle, ConsoleReadMode mode) noexcept {
  detail::consoleRecords().attach(handle, mode);
}

void resetConsoleInput() noexcept {
  attachConsoleInput(platform::standardStream(platform::StandardStream::input), ConsoleReadMode::automatic);
}

void setInputBufferReallocate(InputBufferReallocate reallocate) noexcept {
  detail::bufferReallocate = reallocate != nullptr ? reallocate : detail::systemReallocate;
}

}  // namespace textio
