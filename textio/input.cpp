#include "textio/input.h"

#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <optional>
#include <string_view>

#include "textio/decimal.h"

namespace textio {
namespace {

enum : int {
  endOfFile = 24,
  readError = 39,
  listSyntaxError = 59,
  conversionError = 64,
  noBufferMemory = 98,
};

constexpr Condition inputCondition(int message, int osError = 0) noexcept {
  return Condition{message, consoleInputUnit, osError};
}

void* systemReallocate(void* block, std::size_t size) noexcept { return std::realloc(block, size); }

InputBufferReallocate bufferReallocate = systemReallocate;

// ---------------------------------------------------------------------------
// Record source

// The console input unit: its descriptor and the bytes taken from it.  The
// buffer holds the current record with its terminator and, in whole-line
// mode, whatever the last request returned beyond it (the start of the next
// line, when the descriptor is not a canonical terminal).
class ConsoleInput {
 public:
  void attach(int fd, ConsoleReadMode mode) noexcept {
    release();
    fd_ = fd;
    mode_ = mode;
  }

  void release() noexcept {
    std::free(data_);
    data_ = nullptr;
    capacity_ = filled_ = consumed_ = 0;
  }

  // Discards the current record and reads the next one.
  Condition nextRecord(std::string_view& record) noexcept {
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
        if (filled_ == 0) return inputCondition(endOfFile, endError);
        end = consumed_ = filled_;
        break;
      }
    }
    if (end > 0 && data_[end - 1] == '\r') --end;
    record = std::string_view(data_, end);
    return {};
  }

 private:
  void dropConsumed() noexcept {
    if (consumed_ == 0) return;
    std::memmove(data_, data_ + consumed_, filled_ - consumed_);
    filled_ -= consumed_;
    consumed_ = 0;
  }

  void resolveMode() noexcept {
    if (mode_ == ConsoleReadMode::automatic)
      mode_ = ::isatty(fd_) ? ConsoleReadMode::wholeLines : ConsoleReadMode::singleBytes;
  }

  // Appends at least one byte to the buffer, or reports the end of input
  // (with the error code of a broken pipe, which ends input too).
  Condition readMore(bool& atEnd, int& endError) noexcept {
    if (filled_ == capacity_) {
      if (Condition c = grow()) return c;
    }
    const std::size_t request = mode_ == ConsoleReadMode::singleBytes ? 1 : capacity_ - filled_;
    for (;;) {
      const ssize_t got = ::read(fd_, data_ + filled_, request);
      if (got > 0) {
        filled_ += static_cast<std::size_t>(got);
        return {};
      }
      if (got == 0) {
        atEnd = true;
        return {};
      }
      const int error = errno;
      if (error == EINTR) continue;
      if (error == EPIPE) {
        atEnd = true;
        endError = error;
        return {};
      }
      if (error == EAGAIN || error == EWOULDBLOCK) {
        // A descriptor left non-blocking by whoever started us: wait for
        // input as a blocking read would.
        if (Condition c = waitReadable()) return c;
        continue;
      }
      return inputCondition(readError, error);
    }
  }

  Condition waitReadable() const noexcept {
    pollfd watch{fd_, POLLIN, 0};
    while (::poll(&watch, 1, -1) < 0) {
      if (errno != EINTR) return inputCondition(readError, errno);
    }
    return {};
  }

  // Doubles the buffer; a line has no length limit but the memory there is.
  Condition grow() noexcept {
    constexpr std::size_t initialCapacity = 256;
    if (capacity_ > std::numeric_limits<std::size_t>::max() / 2) return inputCondition(noBufferMemory);
    const std::size_t capacity = capacity_ == 0 ? initialCapacity : capacity_ * 2;
    void* grown = bufferReallocate(data_, capacity);
    if (grown == nullptr) return inputCondition(noBufferMemory);
    data_ = static_cast<char*>(grown);
    capacity_ = capacity;
    return {};
  }

  int fd_ = STDIN_FILENO;
  ConsoleReadMode mode_ = ConsoleReadMode::automatic;
  char* data_ = nullptr;
  std::size_t capacity_ = 0;
  std::size_t filled_ = 0;    // bytes held
  std::size_t consumed_ = 0;  // bytes of the current record and its terminator
};

ConsoleInput consoleInput;

// ---------------------------------------------------------------------------
// Characters of list-directed input

// A CR that is not part of the line end is a blank to list-directed input.
constexpr bool isBlank(char c) noexcept { return c == ' ' || c == '\t' || c == '\r'; }
constexpr bool isDigit(char c) noexcept { return c >= '0' && c <= '9'; }
constexpr bool isSign(char c) noexcept { return c == '+' || c == '-'; }
constexpr bool isLetter(char c) noexcept { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
constexpr char upper(char c) noexcept { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }
constexpr bool isExponentLetter(char c) noexcept {
  const char u = upper(c);
  return u == 'D' || u == 'E' || u == 'Q';
}
constexpr bool isLogicalLetter(char c) noexcept { return upper(c) == 'T' || upper(c) == 'F'; }
constexpr bool isWordLetter(char c) noexcept { return upper(c) == 'I' || upper(c) == 'N'; }
constexpr bool endsWord(char c) noexcept { return isBlank(c) || c == ',' || c == '/' || c == ')'; }

// True for a non-empty leading part of INFINITY or NAN in any case.
bool isSpecialWordPrefix(std::string_view word) noexcept {
  for (std::string_view full : {std::string_view("INFINITY"), std::string_view("NAN")}) {
    if (word.empty() || word.size() > full.size()) continue;
    if (std::equal(word.begin(), word.end(), full.begin(), [](char a, char b) { return upper(a) == b; }))
      return true;
  }
  return false;
}

// A repeat count: an optional sign and decimal digits that fit 32 bits.
std::optional<std::int32_t> parseRepeatCount(std::string_view text) noexcept {
  const bool negative = !text.empty() && text.front() == '-';
  if (!text.empty() && isSign(text.front())) text.remove_prefix(1);
  if (text.empty()) return std::nullopt;
  const std::int64_t limit = negative ? -std::int64_t{std::numeric_limits<std::int32_t>::min()}
                                      : std::int64_t{std::numeric_limits<std::int32_t>::max()};
  std::int64_t value = 0;
  for (char c : text) {
    if (!isDigit(c)) return std::nullopt;
    value = value * 10 + (c - '0');
    if (value > limit) return std::nullopt;
  }
  return static_cast<std::int32_t>(negative ? -value : value);
}

// ---------------------------------------------------------------------------
// List-directed read

struct Value {
  enum class Kind { null, number, slash };
  Kind kind = Kind::null;
  float number = 0.0f;
};

// One numeric token as collected: its text (without the asterisk of a
// repeat count) and whether an asterisk ended it.
struct Token {
  std::string_view text;
  bool repeat = false;
};

// The state of one list-directed READ: where it is in the input and what
// the previous values leave for the next one.
class ListReader {
 public:
  explicit ListReader(ConsoleInput& input) noexcept : input_(input) {}

  // Every READ starts on a new record.
  Condition start() noexcept { return readRecord(); }

  // The value for the next item of the list.
  Condition next(Value& value) noexcept {
    Condition c = findValue(value);
    newRecord_ = false;
    return c;
  }

 private:
  Condition findValue(Value& value) noexcept {
    if (repeatCount_ > 0) {
      --repeatCount_;
      value = repeated_;
      return {};
    }
    if (slashSeen_) {
      value.kind = Value::Kind::slash;
      return {};
    }
    separatorConsumed_ = false;
    boundaryCrossed_ = false;
    for (;;) {
      if (Condition c = skipToData()) return c;
      dataSeen_ = true;
      if (peek() != ',') return constant(value, true);
      const bool separator = commaIsSeparator();
      ++pos_;
      if (!separator) {
        value.kind = Value::Kind::null;
        return {};
      }
    }
  }

  // Decides whether the comma at the read position separates the previous
  // value from this one, or stands for a null value.
  bool commaIsSeparator() noexcept {
    if (newRecord_) {
      newRecord_ = false;
      // The comma that opens a line can only belong to the value that ended
      // the line before.
      return boundaryCrossed_ && !separatorConsumed_;
    }
    // The comma directly before, or with only blanks between, already
    // separated; this one is a null value.
    if (separatorConsumed_ || lastNonBlankBefore(pos_) == ',') return false;
    separatorConsumed_ = true;
    return true;
  }

  // Skips blanks and line ends up to the next character of data.
  Condition skipToData() noexcept {
    for (;;) {
      while (pos_ < record_.size() && isBlank(record_[pos_])) ++pos_;
      if (pos_ < record_.size()) return {};
      if (dataSeen_) {
        boundaryCrossed_ = true;
        if (!separatorConsumed_ && lastNonBlankBefore(record_.size()) == ',') separatorConsumed_ = true;
      }
      if (Condition c = readRecord()) return c;
    }
  }

  Condition readRecord() noexcept {
    pos_ = 0;
    record_ = {};
    if (Condition c = input_.nextRecord(record_)) return c;
    newRecord_ = true;
    return {};
  }

  // A value that does not begin with a comma (repeatAllowed is false for
  // the constant after a repeat count).
  Condition constant(Value& value, bool repeatAllowed) noexcept {
    switch (peek()) {
      case '/':
        ++pos_;
        slashSeen_ = true;
        value.kind = Value::Kind::slash;
        return {};
      case '\'':
      case '"':
        return characterConstant();
      case '(':
        return complexConstant(value);
      case ')':
        return inputCondition(listSyntaxError);
      default:
        break;
    }
    if (startsLogical()) return inputCondition(conversionError);
    return numericValue(value, repeatAllowed);
  }

  bool startsLogical() const noexcept {
    if (isLogicalLetter(peek())) return true;
    return peek() == '.' && pos_ + 1 < record_.size() && isLogicalLetter(record_[pos_ + 1]);
  }

  Condition numericValue(Value& value, bool repeatAllowed) noexcept {
    Token token;
    if (Condition c = collectToken(token)) return c;
    if (!token.repeat) return convert(token.text, value);
    if (!repeatAllowed) return inputCondition(listSyntaxError);
    const std::optional<std::int32_t> count = parseRepeatCount(token.text);
    if (!count) return inputCondition(conversionError);
    if (Condition c = repeatedValue(value)) return c;
    repeated_ = value;
    repeatCount_ = std::max<std::int32_t>(*count, 1) - 1;
    return {};
  }

  // What follows the asterisk of a repeat count: nothing, one separating
  // character (r null values), or the constant to repeat.
  Condition repeatedValue(Value& value) noexcept {
    if (pos_ == record_.size()) {
      value.kind = Value::Kind::null;
      return {};
    }
    if (isBlank(peek()) || peek() == ',') {
      ++pos_;
      value.kind = Value::Kind::null;
      return {};
    }
    return constant(value, false);
  }

  // Collects a numeric token, checking each character as it comes.
  Condition collectToken(Token& token) noexcept {
    const std::size_t start = pos_;
    bool word = false;
    bool signPending = false;      // a sign with no digit after it yet
    bool digitSinceSign = false;   // a digit since the token start or the last sign
    bool anyDigit = false;
    bool pointSeen = false;
    bool exponentSeen = false;
    for (; pos_ < record_.size(); ++pos_) {
      const char c = record_[pos_];
      if (endsWord(c)) break;
      if (word) continue;  // the rest of an I/N word is taken as it stands
      if (c == '*') {
        if (pos_ == start) return inputCondition(listSyntaxError);
        token.repeat = true;
        break;
      }
      if (isDigit(c)) {
        signPending = false;
        digitSinceSign = anyDigit = true;
      } else if (isSign(c)) {
        if (signPending) return inputCondition(listSyntaxError);
        signPending = true;
        digitSinceSign = false;
      } else if (c == '.') {
        if (pointSeen) return inputCondition(listSyntaxError);
        pointSeen = true;
      } else if (isExponentLetter(c)) {
        if (exponentSeen || !digitSinceSign) return inputCondition(listSyntaxError);
        exponentSeen = true;
      } else if (isWordLetter(c) && (pos_ == start || (pos_ == start + 1 && isSign(record_[start])))) {
        word = true;
      } else {
        return inputCondition(listSyntaxError);
      }
    }
    token.text = record_.substr(start, pos_ - start);
    if (token.repeat) ++pos_;
    if (!word && (signPending || !anyDigit)) return inputCondition(listSyntaxError);
    return {};
  }

  static Condition convert(std::string_view text, Value& value) noexcept {
    const std::optional<float> converted = decimalToSingle(text);
    if (!converted) return inputCondition(conversionError);
    value.kind = Value::Kind::number;
    value.number = *converted;
    return {};
  }

  // A complex constant: its real part is the value; the imaginary part is
  // only checked for its shape.
  Condition complexConstant(Value& value) noexcept {
    ++pos_;
    if (Condition c = skipToData()) return c;
    Token real;
    if (Condition c = collectToken(real)) return c;
    if (real.repeat) return inputCondition(listSyntaxError);
    // Converted now: reading further lines replaces the text.
    const std::optional<float> converted = decimalToSingle(real.text);
    // A line may end before or after the comma, not inside the imaginary
    // part or before the closing parenthesis.
    if (Condition c = skipToData()) return c;
    if (peek() != ',') return inputCondition(listSyntaxError);
    ++pos_;
    if (Condition c = skipToData()) return c;
    if (!skipImaginaryPart()) return inputCondition(listSyntaxError);
    while (pos_ < record_.size() && isBlank(record_[pos_])) ++pos_;
    if (pos_ == record_.size() || peek() != ')') return inputCondition(listSyntaxError);
    ++pos_;
    if (!converted) return inputCondition(conversionError);
    value.kind = Value::Kind::number;
    value.number = *converted;
    return {};
  }

  // An optional sign, then digits with an optional point, further digits
  // and an unsigned exponent, or a leading part of INFINITY or NAN.
  bool skipImaginaryPart() noexcept {
    std::size_t i = pos_;
    const std::size_t size = record_.size();
    const auto skipDigits = [&] {
      const std::size_t from = i;
      while (i < size && isDigit(record_[i])) ++i;
      return i > from;
    };
    if (i < size && isSign(record_[i])) ++i;
    if (skipDigits()) {
      if (i < size && record_[i] == '.') {
        ++i;
        skipDigits();
      }
      if (i < size && isExponentLetter(record_[i])) {
        ++i;
        if (!skipDigits()) return false;
      }
    } else {
      const std::size_t from = i;
      while (i < size && isLetter(record_[i])) ++i;
      if (!isSpecialWordPrefix(record_.substr(from, i - from))) return false;
    }
    pos_ = i;
    return true;
  }

  // A character constant cannot be assigned to a single; it is still read
  // to its closing quote first, across lines if need be.  A doubled quote
  // stands for the quote itself.
  Condition characterConstant() noexcept {
    const char quote = peek();
    ++pos_;
    for (;;) {
      const std::size_t at = record_.find(quote, pos_);
      if (at == std::string_view::npos) {
        Condition c = readRecord();
        if (c.message == endOfFile) return inputCondition(listSyntaxError, c.osError);
        if (c) return c;
        continue;
      }
      if (at + 1 < record_.size() && record_[at + 1] == quote) {
        pos_ = at + 2;
        continue;
      }
      pos_ = at + 1;
      return inputCondition(conversionError);
    }
  }

  // The last character before `end` in the current record that is not a
  // blank, or NUL when there is none.
  char lastNonBlankBefore(std::size_t end) const noexcept {
    while (end > 0 && isBlank(record_[end - 1])) --end;
    return end > 0 ? record_[end - 1] : '\0';
  }

  char peek() const noexcept { return record_[pos_]; }

  ConsoleInput& input_;
  std::string_view record_;
  std::size_t pos_ = 0;
  std::int32_t repeatCount_ = 0;
  Value repeated_;
  bool separatorConsumed_ = false;
  bool newRecord_ = false;
  bool dataSeen_ = false;
  bool boundaryCrossed_ = false;
  bool slashSeen_ = false;
};

}  // namespace

Condition readCharacter(char* target, std::size_t length, std::size_t width) {
  std::string_view record;
  if (Condition c = consoleInput.nextRecord(record)) return c;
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
  ListReader reader(consoleInput);
  if (Condition c = reader.start()) return c;
  for (std::size_t i = 0; i < count; ++i) {
    Value value;
    if (Condition c = reader.next(value)) return c;
    if (value.kind == Value::Kind::number) *targets[i] = value.number;
  }
  return {};
}

void attachConsoleInput(int fd, ConsoleReadMode mode) noexcept { consoleInput.attach(fd, mode); }

void resetConsoleInput() noexcept { consoleInput.attach(STDIN_FILENO, ConsoleReadMode::automatic); }

void setInputBufferReallocate(InputBufferReallocate reallocate) noexcept {
  bufferReallocate = reallocate != nullptr ? reallocate : systemReallocate;
}

}  // namespace textio
