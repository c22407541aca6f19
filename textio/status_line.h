// A status line on the error stream: one line of text that stands alone on
// the terminal's current line, redrawn in place, and erased before
// anything else reaches the terminal (a prompt, a report, the end).
//
// Each draw starts with a carriage return and ends with erase-to-end-of-
// line; erasing is the carriage return and erase-to-end-of-line alone, so
// the cursor is left at the start of an empty line.
#pragma once

#include <string_view>

namespace textio {

// True when a status line may be shown: the error stream is a terminal,
// and the cursor stands on a line of its own.  The prompts are written
// without a line end; when standard input is a terminal, the echo of the
// Enter that answered moved the cursor to a line of its own, and when
// standard output is redirected no prompt stands on the terminal.
// Otherwise (prompts that nobody typed after) the line would overwrite
// them, and its erasure wipe them.
bool statusLineWanted() noexcept;

// Draws the text as the status line, cut to one column less than the
// terminal's width (a line that wrapped could not be redrawn in place), in
// one write.  Does nothing once eraseStatusLine has run.
void drawStatusLine(std::string_view text) noexcept;

// Erases a drawn status line; a later one may be drawn (the next sweep's).
void clearStatusLine() noexcept;

// For a stop of the process: erases the line when one is drawn (a draw
// under way is let finish first) and refuses draws until resumeStatusLine,
// after which the next draw shows it again.  Safe on any thread.
void setStatusLineAside() noexcept;
void resumeStatusLine() noexcept;

// Erases the status line when one is drawn and refuses every later draw: a
// report or the end of the process follows.  Safe on any thread at any
// moment (an atomic state and one write); a draw under way on another
// thread is let finish first, so the erasure is never overwritten.
void eraseStatusLine() noexcept;

}  // namespace textio
