// The one end-of-run guard of the I/O layer (see run_end.h).
#include "textio/run_end.h"

#include "textio/platform/platform.h"

namespace textio {

namespace detail {
std::atomic<bool> runEndClaimed{false};
constinit thread_local bool runEndClaimedHere = false;
}  // namespace detail

void claimRunEnd() noexcept {
  if (detail::runEndClaimedHere) return;
  if (detail::runEndClaimed.exchange(true)) parkForGood();
  detail::runEndClaimedHere = true;
}

[[gnu::cold, gnu::noinline]] void parkForGood() noexcept { platform::parkThread(); }

}  // namespace textio
