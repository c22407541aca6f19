// The console input unit's record source (inside the input layer only): its
// descriptor, the buffer of bytes taken from it, and the conditions that
// console input raises.
#pragma once

#include "textio/internal_only.h"

#include <cstddef>
#include <string_view>

#include "textio/condition.h"
#include "textio/platform/platform.h"

namespace textio::input {

// How records are taken from the console input's descriptor.
enum class ConsoleReadMode {
  // Whole lines from a terminal, blocks from a regular file, single bytes
  // from anything else (a pipe, whose bytes cannot be given back).
  automatic,
  // As many bytes as the descriptor gives in one request; bytes that follow
  // a line end are kept for the next record.
  wholeLines,
  // One byte per request, so that nothing after a record's line end is
  // taken from the descriptor.
  singleBytes,
  // Blocks from a regular file, its position set back to just after the
  // record's line end: nothing after it is taken either.
  fileBlocks,
};

// The allocator that grows the record buffer (realloc semantics; nullptr
// means failure): std::realloc, unless a test of the out-of-memory path has
// put a failing one in its place (textio/testing/console_input.h).
using BufferReallocate = void* (*)(void* block, std::size_t size) noexcept;
void* systemReallocate(void* block, std::size_t size) noexcept;
extern BufferReallocate bufferReallocate;

constexpr Condition inputCondition(message::Number message, int osError = 0) noexcept {
  return Condition{message, consoleInputUnit, osError};
}

// The buffer holds the current record with its terminator (or its first
// characters, when the read keeps no more) and, in whole-line mode,
// whatever the last request returned beyond it (the start of the next line,
// when the descriptor is not a canonical terminal).
class ConsoleRecords {
 public:
  void attach(platform::Handle handle, ConsoleReadMode mode) noexcept;
  void release() noexcept;

  // Discards the current record and reads the next one, without its line
  // end; `record` stays valid until the next call.  Only the record's first
  // `keep` characters are kept (and given): the rest is read and dropped as
  // it comes, so that memory stays flat however long the line.
  Condition nextRecord(std::string_view& record, std::size_t keep = wholeRecord) noexcept;

  static constexpr std::size_t wholeRecord = static_cast<std::size_t>(-1);

 private:
  void dropConsumed() noexcept;
  void resolveMode() noexcept;
  Condition readMore(bool& atEnd, int& endError) noexcept;
  Condition giveBackWhatFollows() noexcept;
  Condition grow() noexcept;
  void growToABlock() noexcept;

  platform::Handle handle_ = platform::standardStream(platform::StandardStream::input);
  ConsoleReadMode mode_ = ConsoleReadMode::automatic;
  char* data_ = nullptr;
  std::size_t capacity_ = 0;
  std::size_t filled_ = 0;    // bytes held
  std::size_t consumed_ = 0;  // bytes of the current record and its terminator
};

// The one console input unit of the run.
ConsoleRecords& consoleRecords() noexcept;

}  // namespace textio::input
