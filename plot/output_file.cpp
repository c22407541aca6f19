// The picture's output: the rules for what -o may replace, on top of the
// platform's whole replacement and device write.
#include "plot/output_file.h"

#include <memory>
#include <utility>

#include "textio/platform/output_replace.h"

namespace plot {

namespace os = textio::platform::output;

namespace {

std::string failure(const std::string& doing, const std::string& output, os::ErrorCode error) {
  return doing + " " + output + ": " + os::errorText(error);
}

}  // namespace

// The verdict starts as usable, so each bare return of check accepts the output and only the
// refusing branches set a verdict and a message.
OutputCheck checkOutput(const std::string& output, const std::string& input) {
  OutputCheck check;
  os::OutputTarget target;
  if (const os::ErrorCode error = os::inspectTarget(output, target); error != 0) {
    check.verdict = OutputCheck::unusable;
    check.message = failure("cannot write", output, error);
    return check;
  }
  if (target.kind == os::TargetKind::directory) {
    check.verdict = OutputCheck::isADirectory;
    check.message = "cannot write " + output + ": it is a directory";
    return check;
  }
  // A missing file can't be the input, so it passes here; whether a file can be created beside it
  // first shows in OutputStream::open().
  if (target.kind == os::TargetKind::missing) return check;
  os::FileIdentity in;
  // Failing to identify the input is not reported here: a nonzero error only skips the comparison
  // below.
  const os::ErrorCode error = input == "-" ? os::identifyStandardInput(in) : os::identifyFile(input, in);
  // A device such as a terminal may be both standard input and the output.
  if (error == 0 && target.kind == os::TargetKind::regularFile && in.sameFileAs(target.identity)) {
    check.verdict = OutputCheck::isTheInput;
    check.message = "-o " + output + " is the results file itself; it would be replaced";
    return check;
  }
  if (target.kind != os::TargetKind::regularFile) return check;
  if (const os::ErrorCode writable = os::checkWritable(target); writable != 0) {
    check.verdict = OutputCheck::unusable;
    check.message = failure("cannot write", output, writable);
  }
  return check;
}

std::string writeOutputFile(const std::string& output, std::string_view content) {
  // write() returns nothing, so a failure in opening or writing is kept in problem_ and reaches
  // the caller through commit().
  OutputStream out(output);
  out.write(content);
  return out.commit();
}

// Defined here so that the header needs no platform types; the destructor must then stay in this
// file too, as unique_ptr needs the complete type to delete it.
struct OutputStream::Target {
  os::OutputTarget target;
  os::TemporaryFile temporary;
};

OutputStream::OutputStream(std::string output) : output_(std::move(output)) {}

OutputStream::~OutputStream() { discard(); }

void OutputStream::open() {
  // Set first so that every error return below leaves the stream done, with problem_ filled; only
  // the three paths that can take output change it.
  state_ = State::done;
  if (output_.empty()) {
    state_ = State::toStandardOutput;
    return;
  }
  target_ = std::make_unique<Target>();
  os::ErrorCode error = os::inspectTarget(output_, target_->target);
  if (error == 0 && target_->target.kind == os::TargetKind::directory) {
    problem_ = "cannot write " + output_ + ": it is a directory";
    return;
  }
  if (error == 0 && target_->target.kind == os::TargetKind::other) {
    state_ = State::held;
    return;
  }
  // Regular and missing files both come here; an inspectTarget error skips this step and is
  // reported below.
  if (error == 0) error = os::createTemporaryBeside(target_->target, target_->temporary);
  if (error != 0) {
    problem_ = failure("cannot write", output_, error);
    return;
  }
  state_ = State::toTemporary;
}

void OutputStream::write(std::string_view piece) {
  // Opening waits for the first piece, so constructing a stream touches no file.
  if (state_ == State::unopened) open();
  os::ErrorCode error = 0;
  switch (state_) {
    case State::toStandardOutput:
      if ((error = os::writeStandardOutput(piece)) != 0)
        problem_ = "cannot write to standard output: " + os::errorText(error);
      break;
    case State::toTemporary:
      if ((error = os::writeTemporary(target_->temporary, piece)) != 0)
        problem_ = failure("cannot write", output_, error);
      break;
    // The whole output gathers in memory here, as nothing reaches the target before commit().
    case State::held: held_ += piece; return;
    case State::unopened:
    case State::done: return;
  }
  // Once done, commit() skips putInPlace, so a partly written temporary never replaces the target.
  if (error != 0) state_ = State::done;
}

std::string OutputStream::commit() {
  // With no piece written, this still opens the output, so a regular or missing file ends up empty
  // rather than untouched.
  if (state_ == State::unopened) open();
  if (state_ == State::toTemporary) {
    if (const os::ErrorCode error = os::putInPlace(target_->temporary, target_->target); error != 0)
      problem_ = failure("cannot replace", output_, error);
  } else if (state_ == State::held) {
    if (const os::ErrorCode error = os::writeInto(target_->target, held_); error != 0)
      problem_ = failure("cannot write", output_, error);
  }
  // The destructor calls discard() next; done keeps it from discarding a temporary already put in
  // place, and a repeated commit() only returns the same text.
  state_ = State::done;
  return problem_;
}

// An unopened stream becomes done without creating anything, and held text is dropped, but pieces
// already sent to standard output can't be taken back.
void OutputStream::discard() {
  if (state_ == State::toTemporary) os::discardTemporary(target_->temporary);
  state_ = State::done;
}

std::string writeStandardOutput(std::string_view content) {
  if (const os::ErrorCode error = os::writeStandardOutput(content); error != 0)
    return "cannot write to standard output: " + os::errorText(error);
  return {};
}

void writeErrorLine(std::string_view line) {
  // Two writes, no allocation: this also tells of memory running out.
  if (os::writeStandardError(line) == 0) os::writeStandardError("\n");
}

void prepareStandardInput() { os::readStandardInputAsBytes(); }

}  // namespace plot
