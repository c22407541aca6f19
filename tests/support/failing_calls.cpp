// The seccomp filter of the failing calls: one block of instructions a call.
#include "tests/support/failing_calls.h"

#include <linux/audit.h>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>

namespace failing {
namespace {

#if defined(__x86_64__)
constexpr unsigned filteredArchitecture = AUDIT_ARCH_X86_64;
#elif defined(__aarch64__)
constexpr unsigned filteredArchitecture = AUDIT_ARCH_AARCH64;
#else
constexpr unsigned filteredArchitecture = 0;  // no filter made here
#endif

// The filter's instructions for one failing call: the call's number, then
// its argument when one is named, then the error.
void appendFailingCall(std::vector<sock_filter>& program, const FailingCall& call) {
  const bool byArgument = call.argument >= 0 && call.argument < 6;
  const auto number = static_cast<unsigned>(call.number);
  const unsigned returned = SECCOMP_RET_ERRNO | (static_cast<unsigned>(call.error) & SECCOMP_RET_DATA);
  program.push_back(BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, nr)));
  const std::uint8_t pastThisCall = byArgument ? 4 : 1;
  program.push_back(BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, number, 0, pastThisCall));
  if (byArgument) {
    // The low word of the argument (both architectures are little-endian).
    const auto at = static_cast<unsigned>(offsetof(seccomp_data, args) + 8 * static_cast<unsigned>(call.argument));
    program.push_back(BPF_STMT(BPF_LD | BPF_W | BPF_ABS, at));
    program.push_back(BPF_STMT(BPF_ALU | BPF_AND | BPF_K, call.mask));
    program.push_back(BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, call.value, 0, 1));
  }
  program.push_back(BPF_STMT(BPF_RET | BPF_K, returned));
}

}  // namespace

bool failCalls(const std::vector<FailingCall>& calls) {
  if (filteredArchitecture == 0) return false;
  std::vector<sock_filter> program = {
      BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, arch)),
      BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, filteredArchitecture, 1, 0),
      BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
  };
  for (const FailingCall& call : calls) appendFailingCall(program, call);
  program.push_back(BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW));
  sock_fprog filter{static_cast<unsigned short>(program.size()), program.data()};
  return prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) == 0 && syscall(SYS_seccomp, SECCOMP_SET_MODE_FILTER, 0, &filter) == 0;
}

}  // namespace failing
