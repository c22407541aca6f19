// Reading a results file as a stream: its lines, and the value blocks that
// the lines make, checked against the file's fixed layout as they come.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

namespace plot {

// What a probe line says of its sum against x.  `notWritten` only for x3,
// whose line the program writes only when x2 is greater than x.
enum class Verdict : std::uint8_t { greater, equal, less, notWritten };
constexpr int verdictKinds = 4;
constexpr int probeCount = 3;

// One value block: the value line and its probe lines, as the file holds
// them.  The views point into the reader and stay valid until the next
// block is read.
struct ValueBlock {
  std::int64_t line = 0;           // number of the value line ("x: ...")
  std::int64_t lastLine = 0;       // number of the block's last probe line
  std::string_view xText;          // x as printed, without blanks around it
  int exponent = 0;                // exponent(x), as printed
  bool ulpIsZero = false;          // ULP(x) printed as zero (a subnormal x)
  Verdict verdicts[probeCount] = {Verdict::greater, Verdict::greater, Verdict::notWritten};
  std::string_view lines;          // value and probe lines, each ending in '\n'
  std::uint64_t offset = 0;        // the file's byte where the value line starts
  std::uint64_t endOffset = 0;     // the byte after the block's last line end
};

// What a reader hands on while it reads a file.
class ResultsSink {
 public:
  virtual ~ResultsSink() = default;
  // A range starts at this line (the line holding one blank).
  virtual void rangeStarted(std::int64_t line) = 0;
  virtual void valueRead(const ValueBlock& block) = 0;
};

// How the file ended, when it is a results file.
struct FileEnding {
  enum Kind {
    closed,       // the closing line of hyphens after the last range
    stopped,      // no closing line, but after a whole block or range start:
                  // a run ended by a zero range end writes no closing line
    cutShort      // ended inside a value block, a column head or a line
  } kind = closed;
  std::int64_t lastLine = 0;       // number of the file's last line
  bool lastLineCut = false;        // that line lacks its line end
  std::int64_t lastWholeBlockLine = 0;  // last line of the last whole block, 0 for none
  std::uint64_t bytes = 0;         // the file's size, as read
  std::uint32_t headFingerprint = 0;  // of its first fingerprintHeadBytes (fingerprint.h)
};

// Why a file is not a results file, or cannot be read.
struct ReadFailure {
  std::int64_t line = 0;           // 0 when no line is concerned
  std::string message;
};

// The longest line a results file has is 70 characters; any line longer than
// this is taken as proof that the file is something else.
constexpr std::size_t longestAcceptedLine = 256;

// Reads the whole file, handing every range start and whole value block to
// the sink in file order.  Returns true with `ending` set, or false with
// `failure` set; the sink may then have seen part of the file.
bool readResults(std::FILE* file, ResultsSink& sink, FileEnding& ending, ReadFailure& failure);

// The same for the file at `path`; a file that cannot be opened is a
// failure without a line.
bool readResultsFile(const std::string& path, ResultsSink& sink, FileEnding& ending,
                     ReadFailure& failure);

// The same over text in memory (for tests and benchmarks).
bool readResultsText(std::string_view text, ResultsSink& sink, FileEnding& ending,
                     ReadFailure& failure);

}  // namespace plot
