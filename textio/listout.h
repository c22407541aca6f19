// List-directed output.
#pragma once

#include <cstddef>
#include <cstdint>

#include "textio/condition.h"

namespace textio {

struct ListWriteState;  // defined with the writer

}  // namespace textio
