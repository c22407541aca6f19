// The floor for the sweep benchmark: issues exactly the write calls that
// ulpexplore makes for its results file, with the bytes already made, and
// its flush to storage at the end.
//
//   sweep_floor <plan> <bytes> <output> [idle-thread]
//
// With idle-thread, a second thread waits in sigwait(2) for the control
// signals for the whole run, as the program's console control thread does:
// the floor then has the program's shape, two threads of which one writes.
// <bytes> is a results file the program wrote; <plan> holds the size of
// each of its write calls (native 32-bit unsigned integers, in order).
// Both are mapped, so the floor does nothing per record but the write.
#include <fcntl.h>
#include <pthread.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <initializer_list>

namespace {

const char* mapWhole(const char* path, std::size_t& size) {
  int fd = open(path, O_RDONLY);
  struct stat st {};
  if (fd < 0 || fstat(fd, &st) != 0) return nullptr;
  size = static_cast<std::size_t>(st.st_size);
  void* map = size > 0 ? mmap(nullptr, size, PROT_READ, MAP_PRIVATE, fd, 0) : nullptr;
  close(fd);
  return map == MAP_FAILED ? nullptr : static_cast<const char*>(map);
}

sigset_t controlSignals() {
  sigset_t set;
  sigemptyset(&set);
  for (int number : {SIGINT, SIGQUIT, SIGHUP, SIGTERM}) sigaddset(&set, number);
  return set;
}

void* waitForControlSignals(void*) {
  const sigset_t set = controlSignals();
  for (int number = 0;;) sigwait(&set, &number);
}

bool startIdleThread() {
  const sigset_t set = controlSignals();
  pthread_sigmask(SIG_BLOCK, &set, nullptr);
  pthread_t thread;
  return pthread_create(&thread, nullptr, waitForControlSignals, nullptr) == 0 && pthread_detach(thread) == 0;
}

}  // namespace

int main(int argc, char** argv) {
  const bool idleThread = argc == 5 && std::strcmp(argv[4], "idle-thread") == 0;
  if (argc != 4 && !idleThread) {
    std::fprintf(stderr, "usage: sweep_floor <plan> <bytes> <output> [idle-thread]\n");
    return 2;
  }
  if (idleThread && !startIdleThread()) return 6;
  std::size_t planSize = 0, byteCount = 0;
  const char* plan = mapWhole(argv[1], planSize);
  const char* bytes = mapWhole(argv[2], byteCount);
  int out = open(argv[3], O_RDWR | O_CREAT | O_TRUNC, 0666);
  if (plan == nullptr || bytes == nullptr || out < 0) return 3;
  const auto* sizes = reinterpret_cast<const std::uint32_t*>(plan);
  const std::size_t writes = planSize / sizeof(std::uint32_t);
  std::size_t at = 0;
  for (std::size_t i = 0; i < writes; ++i) {
    // The record layer hands each record of a results file that is a
    // regular file over with one pwrite(2) at its place; so does the floor.
    if (pwrite(out, bytes + at, sizes[i], static_cast<off_t>(at)) != static_cast<ssize_t>(sizes[i])) return 4;
    at += sizes[i];
  }
  // The program has the file on storage before it reports success, and
  // checks the close; so does the floor.
  if (fsync(out) != 0 || close(out) != 0) return 7;
  return at == byteCount ? 0 : 5;
}
