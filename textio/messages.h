// The run-time message catalogue: every message the I/O layer can raise,
// by name, with its number, severity and text, in one table.
//
// The number is what a report shows and, for a severe message, the exit
// status of the process; the names are what the code uses.
#pragma once

#include <cstdint>

namespace textio {

enum class Severity : std::uint8_t { none = 0, info = 1, warning = 2, error = 3, severe = 4 };

namespace message {

// An unscoped enum in a namespace of its own: written message::endOfFile,
// compared with a plain number where a test states the number a user sees, but
// never made from a bare number by accident.
enum Number : int {
  none = 0,
  permissionDenied = 9,
  endOfFile = 24,
  fileNotFound = 29,
  openFailure = 30,
  writeError = 38,
  readError = 39,
  insufficientMemory = 41,
  noSuchDevice = 42,
  badFileName = 43,
  writeToReadOnlyFile = 47,
  listSyntaxError = 59,
  formatTypeMismatch = 61,
  conversionError = 64,
  recordOverflow = 66,
  badRunTimeWidth = 68,
  noInputBufferMemory = 98,
  noDataDescriptorForItem = 105,
  controlEvent = 200,
};

}  // namespace message

// One entry of the catalogue; `text` is a printf-style template whose %d is
// the unit number and %s the unit's file name (or, for a control event, the
// event word).
struct CatalogueEntry {
  message::Number number;
  Severity severity;
  const char* text;
};

inline constexpr CatalogueEntry catalogue[] = {
    {message::permissionDenied, Severity::severe, "permission to access file denied, unit %d, file %s"},
    {message::endOfFile, Severity::severe, "end-of-file during read, unit %d, file %s"},
    {message::fileNotFound, Severity::severe, "file not found, unit %d, file %s"},
    {message::openFailure, Severity::severe, "open failure, unit %d, file %s"},
    {message::writeError, Severity::severe, "error during write, unit %d, file %s"},
    {message::readError, Severity::severe, "error during read, unit %d, file %s"},
    {message::insufficientMemory, Severity::severe, "insufficient virtual memory"},
    {message::noSuchDevice, Severity::severe, "no such device, unit %d, file %s"},
    {message::badFileName, Severity::severe, "file name specification error, unit %d, file %s"},
    {message::writeToReadOnlyFile, Severity::severe, "write to READONLY file, unit %d, file %s"},
    {message::listSyntaxError, Severity::severe, "list-directed I/O syntax error, unit %d, file %s"},
    {message::formatTypeMismatch, Severity::severe, "format/variable-type mismatch, unit %d, file %s"},
    {message::conversionError, Severity::severe, "input conversion error, unit %d, file %s"},
    {message::recordOverflow, Severity::severe, "output statement overflows record, unit %d, file %s"},
    {message::badRunTimeWidth, Severity::severe, "variable format expression value error, unit %d, file %s"},
    {message::noInputBufferMemory, Severity::severe,
     "cannot allocate memory for the file buffer - out of memory, unit %d, file %s"},
    {message::noDataDescriptorForItem, Severity::severe,
     "there is no data-edit-descriptor to match a data-item in the I/O list, unit %d, file %s"},
    {message::controlEvent, Severity::error, "program aborting due to %s event"},
};

// The catalogue entry of `number`, or nullptr when it has none.
constexpr const CatalogueEntry* findCatalogueEntry(int number) noexcept {
  for (const CatalogueEntry& entry : catalogue)
    if (entry.number == number) return &entry;
  return nullptr;
}

}  // namespace textio
