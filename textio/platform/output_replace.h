// The picture program's output as the operating system sees it: what an
// output name stands for, a file's identity, whether the runner may write
// it, a whole replacement through a temporary file beside the target (or,
// where the target's owner cannot be kept, the finished picture written
// into it), a write into a device or FIFO as it is, the standard streams,
// and the temporary file taken away when a signal ends the process.  Built
// as its own small library (ulpx_output_replace) that needs nothing else
// of the layer, so that the picture program links this and no more.
//
// Errors as in platform.h: 0, or the system's own error number.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace textio::platform::output {

using ErrorCode = int;

// The file a name stands for, by device and inode (volume serial and file
// index on Windows): two names of one file have the same identity.
struct FileIdentity {
  std::uint64_t device = 0, inode = 0;
  bool known = false;
  bool sameFileAs(const FileIdentity& other) const {
    return known && other.known && device == other.device && inode == other.inode;
  }
};

enum class TargetKind {
  missing,      // nothing there yet: a new file is made
  regularFile,  // replaced whole, keeping its owner, group and permission bits
  directory,    // refused
  other,        // a device, a FIFO, a terminal: written into as it is
};

struct OutputTarget {
  TargetKind kind = TargetKind::missing;
  // The name the rules apply to: the output name itself, or, for a
  // symbolic link, the end of its chain, so that the link stays a link.
  std::string path;
  FileIdentity identity;      // when it exists
  std::uint32_t mode = 0;     // permission bits of an existing regular file
};

// Works out what `name` stands for, following symbolic links (a dangling
// link stands for its missing target).
ErrorCode inspectTarget(const std::string& name, OutputTarget& target);

// Opens an existing regular file for writing and closes it again: 0 when
// the runner may write into it, else the system's reason (a read-only
// file, a file of another user, a read-only file system).  Only such a
// file is replaced: a file that the runner could not write is not theirs
// to replace, even where the folder would let a rename through.
ErrorCode checkWritable(const OutputTarget& target);

// The identity of the file at `name`, and of standard input.
ErrorCode identifyFile(const std::string& name, FileIdentity& identity);
ErrorCode identifyStandardInput(FileIdentity& identity);

// A replacement under way: the temporary file beside the target, and the
// target itself held open for writing while it exists.  One at a time in
// a process.
struct TemporaryFile {
  std::intptr_t handle = -1;
  // The existing file, opened for writing before the temporary file is
  // made (the proof that the runner may write it, and the way in where its
  // owner or group cannot be kept); -1 for a new file, and on Windows.
  std::intptr_t target = -1;
  // What the temporary file gets before it takes the target's place: the
  // opened target's permission bits (a new file: 0666 less the umask), and
  // its owner and group (POSIX).
  std::uint32_t mode = 0;
  std::uint32_t owner = 0, group = 0;
};

// A whole replacement, in steps, so that the content may be written a
// piece at a time.  createTemporaryBeside opens an existing target for
// writing (refusing a file that the runner could not write, before
// anything is made), then makes a new file in the target's folder, under a
// name made for this run whose length does not depend on the target's (no
// counter: nothing left by other runs is in the way).  putInPlace gives
// that file the replaced file's owner, group and permission bits (a new
// file: 0666 less the umask) and lets it take the target's place in one
// step; until then the old file stays whole.  Where the owner or group
// cannot be given to it (a file of another user in a folder that the
// runner may write), the opened target is cut to nothing and the finished
// picture written into it instead, as cp does.  Each failure removes the
// temporary file; so do discardTemporary and a signal whose default ends
// the process (on Windows a console event).
ErrorCode createTemporaryBeside(const OutputTarget& target, TemporaryFile& temporary);
ErrorCode writeTemporary(TemporaryFile& temporary, std::string_view content);
ErrorCode putInPlace(TemporaryFile& temporary, const OutputTarget& target);
void discardTemporary(TemporaryFile& temporary);

// Writes `content` into the existing non-regular file, as cp does.
ErrorCode writeInto(const OutputTarget& target, std::string_view content);

// Every byte to standard output or to the error stream.
ErrorCode writeStandardOutput(std::string_view content);
ErrorCode writeStandardError(std::string_view content);

// Standard input as bytes, with no translation of line ends (Windows).
void readStandardInputAsBytes();

// The system's text for the error ("No such file or directory").
std::string errorText(ErrorCode error);

}  // namespace textio::platform::output
