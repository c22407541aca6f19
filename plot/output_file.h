// Where the picture goes: standard output, or the file named by -o, which
// only the picture's own file is replaced in.
#pragma once

#include <memory>
#include <string>
#include <string_view>

namespace plot {

// What the output name allows, found before the input is read.
struct OutputCheck {
  enum Verdict { usable, isTheInput, isADirectory, unusable } verdict = usable;
  std::string message;  // for any verdict but usable, naming OUT as typed
};

// Checks `output` against the input (`input` "-" for standard input):
// the same file, by device and inode, is refused, and so is a directory
// and a file that the runner could not open for writing.
OutputCheck checkOutput(const std::string& output, const std::string& input);

// Puts `content` where `output` says.  A regular or missing file is
// replaced whole or not at all (through a temporary file beside it, which
// never stays behind) and keeps the old file's owner, group and permission
// bits (where the owner cannot be kept, the picture is written into the
// file); a file that the runner could not write is left alone; a device,
// FIFO or terminal is written into as it is; a symbolic link is followed
// and stays a link.  Returns an empty text on success, else what went
// wrong, naming `output` as typed.
std::string writeOutputFile(const std::string& output, std::string_view content);

// The same written a piece at a time, for output too large to hold: to
// standard output when `output` is empty.  A regular or missing file is
// written into its temporary file from the first piece on and takes its
// place only at commit(); a device is held and written at commit().  The
// first failure is kept and later pieces are dropped.
class OutputStream {
 public:
  explicit OutputStream(std::string output);
  ~OutputStream();
  OutputStream(const OutputStream&) = delete;
  OutputStream& operator=(const OutputStream&) = delete;

  void write(std::string_view piece);
  // An empty text on success, else what went wrong, naming the output.
  std::string commit();
  // Nothing is written: the temporary file goes.
  void discard();

 private:
  enum class State { unopened, toTemporary, toStandardOutput, held, done };
  void open();

  std::string output_, problem_, held_;
  State state_ = State::unopened;
  struct Target;
  std::unique_ptr<Target> target_;
};

// Writes `content` to standard output; an empty text on success.
std::string writeStandardOutput(std::string_view content);

// Writes a line to the error stream (nothing is done when it fails).
void writeErrorLine(std::string_view line);

// Standard input for the reader, read as bytes.
void prepareStandardInput();

}  // namespace plot
