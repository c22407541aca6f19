// The write path's one entry beyond units.h: a whole text written to a
// stream of the process, for the other ways the layer writes (the stop text,
// the error report).  Internal to the I/O layer.
#pragma once

#include <sys/uio.h>

namespace textio {

// Writes every byte of the pieces to the descriptor, with one writev(2)
// normally; a short, interrupted or would-block write goes on with the rest.
// Returns 0 or the errno value of the failure.
int writeWhole(int fd, iovec* pieces, int count) noexcept;

}  // namespace textio
