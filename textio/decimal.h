// Decimal text to single.
#pragma once

#include <optional>
#include <string_view>

namespace textio {

// Converts the text of one numeric value (as list-directed input collects
// it) to a single, or returns nothing when the conversion fails (a word that
// is not INF, INFINITY or NAN, characters left over, or overflow).
std::optional<float> decimalToSingle(std::string_view token) noexcept;

}  // namespace textio
