// The results-file reader: lines taken from the file in large chunks, and a
// small state machine that knows which line may follow which.
#include "plot/results_reader.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "layout/results_file.h"
#include "plot/fingerprint.h"

namespace plot {

namespace {

// ---- Lines ---------------------------------------------------------------

struct Line {
  std::string_view text;      // without CR LF (or a lone LF)
  std::int64_t number = 0;
  std::uint64_t offset = 0;   // the file's byte where the line starts
  std::uint64_t end = 0;      // the byte after its line end
  bool terminated = true;     // false for a last line without its line end
  bool overlong = false;      // longer than any line of a results file
};

// Splits a file (read in chunks) or a text in memory into lines.  Memory
// stays at one chunk whatever the file's size.
class LineSource {
 public:
  explicit LineSource(std::FILE* file)
      : file_(file), buffer_(chunkSize), data_(buffer_.data()) {}
  explicit LineSource(std::string_view text)
      : data_(text.data()), end_(text.size()), atEnd_(true) {
    hashHead(text);
  }

  // The next line, or false at the end of the input or after a read error.
  bool next(Line& line) {
    for (;;) {
      const char* start = data_ + pos_;
      line.offset = consumed_ + pos_;
      const std::size_t left = end_ - pos_;
      if (const void* nl = left == 0 ? nullptr : std::memchr(start, '\n', left)) {
        const std::size_t length = static_cast<const char*>(nl) - start;
        pos_ += length + 1;
        line.end = consumed_ + pos_;
        return give(line, std::string_view(start, length), true);
      }
      if (left > longestAcceptedLine) return give(line, std::string_view(start, left), true);
      if (atEnd_) {
        if (left == 0) return false;
        pos_ = end_;
        line.end = consumed_ + pos_;
        return give(line, std::string_view(start, left), false);
      }
      refill();
    }
  }

  // errno of a failed read, 0 when every read succeeded.
  int readError() const { return readError_; }
  // The bytes read so far, and the fingerprint of the file's head.
  std::uint64_t bytesRead() const { return consumed_ + end_; }
  std::uint32_t headFingerprint() const { return headHash_; }

 private:
  static constexpr std::size_t chunkSize = std::size_t{1} << 20;

  bool give(Line& line, std::string_view text, bool terminated) {
    line.overlong = text.size() > longestAcceptedLine;
    if (!text.empty() && text.back() == '\r') text.remove_suffix(1);
    line.text = text;
    line.number = ++lineNumber_;
    line.terminated = terminated;
    return true;
  }

  // Keeps the unfinished line at the front of the buffer and reads after it.
  void refill() {
    const std::size_t left = end_ - pos_;
    std::memmove(buffer_.data(), buffer_.data() + pos_, left);
    consumed_ += pos_;
    pos_ = 0;
    end_ = left;
    errno = 0;
    const std::size_t got = std::fread(buffer_.data() + left, 1, buffer_.size() - left, file_);
    hashHead(std::string_view(buffer_.data() + left, got));
    end_ += got;
    if (got == 0) {
      atEnd_ = true;
      if (std::ferror(file_)) readError_ = errno != 0 ? errno : EIO;
    }
    data_ = buffer_.data();
  }

  // Hashes what of `fresh` (the bytes just read) lies in the file's head.
  void hashHead(std::string_view fresh) {
    if (headSeen_ >= fingerprintHeadBytes) return;
    const auto take = static_cast<std::size_t>(std::min<std::uint64_t>(fresh.size(), fingerprintHeadBytes - headSeen_));
    headHash_ = fingerprint(fresh.substr(0, take), headHash_);
    headSeen_ += take;
  }

  std::FILE* file_ = nullptr;
  std::vector<char> buffer_;
  const char* data_ = nullptr;
  std::size_t pos_ = 0, end_ = 0;
  bool atEnd_ = false;
  int readError_ = 0;
  std::int64_t lineNumber_ = 0;
  std::uint64_t consumed_ = 0;  // bytes of the file before buffer_[0]
  std::uint64_t headSeen_ = 0;
  std::uint32_t headHash_ = fingerprintStart;
};

// ---- The layout of the lines --------------------------------------------

// The layout's facts, written once for the program and this reader.
using namespace layout;
constexpr int preambleLength = static_cast<int>(preambleLineCount);

std::string_view trimBlanks(std::string_view s) {
  while (!s.empty() && s.front() == ' ') s.remove_prefix(1);
  while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
  return s;
}

bool allBlanks(std::string_view s) { return s.find_first_not_of(' ') == std::string_view::npos; }

// The exponent field: an optional minus sign and digits from its first
// column, then blanks up to the ULP field.
bool parseExponent(std::string_view field, int& exponent) {
  std::size_t i = 0;
  const bool negative = !field.empty() && field[0] == '-';
  if (negative) ++i;
  const std::size_t digitsStart = i;
  int value = 0;
  while (i < field.size() && field[i] >= '0' && field[i] <= '9' && i - digitsStart < 4) {
    value = value * 10 + (field[i] - '0');
    ++i;
  }
  if (i == digitsStart || !allBlanks(field.substr(i))) return false;
  exponent = negative ? -value : value;
  return true;
}

// A number field holds a number as this program edits it: digits, at most
// one point, a sign, an exponent part, or the asterisks of a field too
// narrow, right-justified.  "Infinity" and "NaN" are its other words.
bool looksLikeNumber(std::string_view field) {
  const std::string_view t = trimBlanks(field);
  if (t.empty()) return false;
  for (char c : t) {
    const bool ok = (c >= '0' && c <= '9') || c == '.' || c == '-' || c == '+' || c == 'E' ||
                    c == '*' || std::strchr("InfityNa", c) != nullptr;
    if (!ok) return false;
  }
  return true;
}

// ULP printed as zero: no digit other than 0 before the exponent letter.
bool printsZero(std::string_view number) {
  for (char c : number) {
    if (c == 'E') break;
    if (c >= '1' && c <= '9') return false;
  }
  return true;
}

// What a probe line of probe `k` (0 for x1) says, or an empty message on
// success.
const char* parseProbeLine(std::string_view text, int k, Verdict& verdict) {
  const char name[] = {'x', static_cast<char>('1' + k)};
  const std::string_view probe(name, 2);
  if (text.size() < equalLineLength || text.substr(0, 2) != probe || text[2] != ':')
    return "expected a probe line";
  if (!looksLikeNumber(text.substr(numberStart, numberEnd - numberStart)) ||
      !allBlanks(text.substr(numberEnd, 4)))
    return "expected the probe's value in columns 4 to 17";
  auto verdictText = [&](std::size_t at, char relation) {
    return text.size() >= at + 5 && text.substr(at, 2) == probe && text[at + 2] == ' ' &&
           text[at + 3] == relation && text[at + 4] == 'x';
  };
  auto differenceLabel = [&](std::size_t at, std::string_view rest) {
    return text.substr(at, 2) == probe && text.substr(at + 2, rest.size()) == rest;
  };
  if (verdictText(verdictStart, '=') && text.size() == equalLineLength) {
    verdict = Verdict::equal;
  } else if (verdictText(verdictStart, '>') && text.size() == greaterLineLength &&
             differenceLabel(greaterDifferenceLabel, "-x = ")) {
    verdict = Verdict::greater;
  } else if (k < 2 && verdictText(lessVerdictStart, '<') && text.size() == lessLineLength &&
             text[lessDifferenceLabel] == ';' && text[lessDifferenceLabel + 1] == '\t' &&
             differenceLabel(lessDifferenceLabel + 2, "-x =")) {
    verdict = Verdict::less;
  } else {
    return "expected a verdict such as \"x1 >x\" after the probe";
  }
  return "";
}

// ---- Which line may follow which ---------------------------------------

class ResultsParser {
 public:
  ResultsParser(ResultsSink& sink, FileEnding& ending, ReadFailure& failure)
      : sink_(sink), ending_(ending), failure_(failure) {}

  // Takes one line; false when the file is not a results file.
  bool take(const Line& line) {
    if (line.overlong) return fail(line.number, "a line far longer than any results-file line");
    ending_.lastLine = line.number;
    if (!line.terminated) return takeCut(line);
    switch (state_) {
      case State::preamble: return takePreamble(line);
      case State::beforeFirstRange:
        if (line.text == oneBlank) return startRange(line);
        return fail(line.number, "expected the line holding one blank that starts a range");
      case State::betweenBlocks: return takeBetweenBlocks(line);
      case State::afterSeparator:
        if (line.text == columnHeads) return moveTo(State::afterHeads);
        return fail(line.number, "expected the column heads after the line of hyphens");
      case State::afterHeads:
        if (line.text.empty()) return moveTo(State::valueLine);
        return fail(line.number, "expected the empty line before a value line");
      case State::valueLine: return takeValueLine(line);
      case State::blankBeforeX1:
      case State::blankBeforeX3:
        if (line.text == oneBlank) return moveTo(State::probeLine);
        return fail(line.number, "expected the line holding one blank before a probe line");
      case State::probeLine: return takeProbeLine(line);
      case State::closed:
        return fail(line.number, "a line after the closing line of hyphens");
      case State::cut: break;
    }
    return fail(line.number, "a line after one without its line end");
  }

  // The input has ended; works out how.
  void finish() {
    switch (state_) {
      case State::closed: ending_.kind = FileEnding::closed; return;
      case State::preamble:
      case State::beforeFirstRange:
      case State::betweenBlocks:
        ending_.kind = state_ == State::preamble && preambleSeen_ < preambleLength
                           ? FileEnding::cutShort
                           : FileEnding::stopped;
        return;
      case State::afterSeparator:
        // A separator as the last line is the closing line.
        ending_.kind = FileEnding::closed;
        return;
      default: ending_.kind = FileEnding::cutShort; return;
    }
  }

 private:
  enum class State {
    preamble, beforeFirstRange, betweenBlocks, afterSeparator, afterHeads,
    valueLine, blankBeforeX1, probeLine, blankBeforeX3, closed, cut
  };

  bool fail(std::int64_t line, std::string message) {
    failure_.line = line;
    failure_.message = "not a results file: " + std::move(message);
    return false;
  }

  bool moveTo(State next) {
    state_ = next;
    return true;
  }

  bool takePreamble(const Line& line) {
    if (line.text != preambleLines[preambleSeen_]) {
      return fail(line.number, "expected \"" + std::string(preambleLines[preambleSeen_]) + "\"");
    }
    if (++preambleSeen_ == preambleLength) state_ = State::beforeFirstRange;
    return true;
  }

  // A last line without its line end: the file was cut here.  In the
  // description at the top it must still be the start of the line due.
  bool takeCut(const Line& line) {
    ending_.lastLineCut = true;
    if (state_ == State::preamble &&
        preambleLines[preambleSeen_].substr(0, line.text.size()) != line.text) {
      return fail(line.number, "expected \"" + std::string(preambleLines[preambleSeen_]) + "\"");
    }
    if (state_ == State::closed) return fail(line.number, "a line after the closing line of hyphens");
    state_ = State::cut;
    return true;
  }

  bool startRange(const Line& line) {
    sink_.rangeStarted(line.number);
    return moveTo(State::betweenBlocks);
  }

  bool takeBetweenBlocks(const Line& line) {
    if (line.text == oneBlank) return startRange(line);
    if (line.text == separatorLine) return moveTo(State::afterSeparator);
    if (line.text.empty()) return moveTo(State::valueLine);
    return fail(line.number, "expected a range start, a line of hyphens or a value block");
  }

  bool takeValueLine(const Line& line) {
    const std::string_view t = line.text;
    if (t.size() != valueLineLength || t.substr(0, numberStart) != valueLabel) {
      return fail(line.number, "expected a value line (\"x: \" and 59 more columns)");
    }
    const std::string_view ulpField = t.substr(ulpStart);
    if (!looksLikeNumber(t.substr(numberStart, numberEnd - numberStart)) ||
        !looksLikeNumber(t.substr(fractionStart, fractionEnd - fractionStart)) || !looksLikeNumber(ulpField) ||
        !parseExponent(t.substr(exponentStart, ulpStart - exponentStart), block_.exponent)) {
      return fail(line.number, "the value line's fields are not numbers in their columns");
    }
    text_.assign(t);
    text_ += '\n';
    block_.line = line.number;
    block_.offset = line.offset;
    block_.ulpIsZero = printsZero(trimBlanks(ulpField));
    block_.verdicts[2] = Verdict::notWritten;
    probe_ = 0;
    return moveTo(State::blankBeforeX1);
  }

  bool takeProbeLine(const Line& line) {
    Verdict verdict{};
    if (const char* problem = parseProbeLine(line.text, probe_, verdict); *problem != '\0') {
      return fail(line.number, std::string(problem) + " for x" + std::to_string(probe_ + 1));
    }
    if (probe_ == 2 && verdict != Verdict::greater && verdict != Verdict::equal) {
      return fail(line.number, "x3 is written only as greater than or equal to x");
    }
    block_.verdicts[probe_] = verdict;
    text_ += line.text;
    text_ += '\n';
    ++probe_;
    if (probe_ == 1) return true;  // x2 follows directly
    if (probe_ == 2 && verdict == Verdict::greater) return moveTo(State::blankBeforeX3);
    block_.endOffset = line.end;
    finishBlock(line.number);
    return moveTo(State::betweenBlocks);
  }

  void finishBlock(std::int64_t lastLine) {
    block_.lastLine = lastLine;
    block_.lines = text_;
    block_.xText = trimBlanks(std::string_view(text_).substr(numberStart, numberEnd - numberStart));
    ending_.lastWholeBlockLine = lastLine;
    sink_.valueRead(block_);
  }

  ResultsSink& sink_;
  FileEnding& ending_;
  ReadFailure& failure_;
  State state_ = State::preamble;
  int preambleSeen_ = 0;
  int probe_ = 0;
  ValueBlock block_;
  std::string text_;
};

bool readLines(LineSource& source, ResultsSink& sink, FileEnding& ending, ReadFailure& failure) {
  ending = FileEnding{};
  failure = ReadFailure{};
  ResultsParser parser(sink, ending, failure);
  Line line;
  bool any = false;
  while (source.next(line)) {
    any = true;
    if (!parser.take(line)) return false;
  }
  if (const int error = source.readError(); error != 0) {
    failure.line = ending.lastLine + 1;
    failure.message = std::string("cannot be read: ") + std::strerror(error);
    return false;
  }
  if (!any) {
    failure.line = 1;
    failure.message = "not a results file: the file is empty";
    return false;
  }
  parser.finish();
  ending.bytes = source.bytesRead();
  ending.headFingerprint = source.headFingerprint();
  return true;
}

}  // namespace

bool readResults(std::FILE* file, ResultsSink& sink, FileEnding& ending, ReadFailure& failure) {
  LineSource source(file);
  return readLines(source, sink, ending, failure);
}

bool readResultsFile(const std::string& path, ResultsSink& sink, FileEnding& ending,
                     ReadFailure& failure) {
  errno = 0;
  std::FILE* file = std::fopen(path.c_str(), "rb");
  if (file == nullptr) {
    failure.line = 0;
    failure.message = "cannot open " + path + ": " + std::strerror(errno != 0 ? errno : ENOENT);
    return false;
  }
  const bool read = readResults(file, sink, ending, failure);
  std::fclose(file);
  return read;
}

bool readResultsText(std::string_view text, ResultsSink& sink, FileEnding& ending,
                     ReadFailure& failure) {
  LineSource source(text);
  return readLines(source, sink, ending, failure);
}

}  // namespace plot
