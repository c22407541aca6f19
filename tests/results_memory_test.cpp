// No memory for the results file's name: the open ends with the
// insufficient-memory message instead of an exception that nothing catches.
// The allocator of this test program fails on request.
#include <atomic>
#include <cstdlib>
#include <new>
#include <string>

#include <gtest/gtest.h>

#include "tests/support/test_files.h"
#include "textio/report.h"
#include "textio/units.h"

namespace {
std::atomic<bool> allocationsFail{false};
}  // namespace

// GCC 12 takes the free() of the replaced delete for a mismatch with new.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"

void* operator new(std::size_t size) {
  if (allocationsFail.load()) throw std::bad_alloc();
  if (void* p = std::malloc(size == 0 ? 1 : size)) return p;
  throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }

namespace {

TEST(ResultsFile, NoMemoryForTheNameIsInsufficientMemory) {
  testfiles::TempDir dir;
  std::string name = dir / "a-name-longer-than-any-small-string-buffer.rez";
  name.resize(260, ' ');

  allocationsFail = true;
  const textio::Condition opened = textio::openResults(name);
  allocationsFail = false;

  EXPECT_EQ(opened.message, 41);
  EXPECT_EQ(opened.unit, 1);
  EXPECT_EQ(opened.osError, 0);
  EXPECT_FALSE(testfiles::fileExists(dir / "a-name-longer-than-any-small-string-buffer.rez"))
      << "nothing is created when the open gave up";

  auto buffer = std::make_unique<textio::ReportBuffer>();
  textio::appendReportLine(*buffer, opened.message, opened.unit, textio::unitName(opened.unit));
  EXPECT_EQ(buffer->view(), "runerr: severe (41): insufficient virtual memory\r\n");
}

}  // namespace
