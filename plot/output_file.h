// Writing the picture whole or not at all.
#pragma once

#include <string>
#include <string_view>

namespace plot {

// Writes `content` to a new file beside `path` and renames it into place,
// so that `path` holds either its old content or all of `content`.
// Returns an empty text on success, else what went wrong.
std::string replaceFile(const std::string& path, std::string_view content);

// Writes `content` to standard output; an empty text on success.
std::string writeStandardOutput(std::string_view content);

}  // namespace plot
