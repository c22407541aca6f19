// Replays every kept fuzz input through the fuzz target's own checks.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "tests/support/input_properties.h"

namespace {

TEST(InputCorpus, EveryKeptInputKeepsItsProperties) {
  const std::filesystem::path directory = std::filesystem::path(ULPX_SOURCE_DIR) / "tests/corpus/input";
  std::size_t replayed = 0;
  for (const auto& entry : std::filesystem::directory_iterator(directory)) {
    if (!entry.is_regular_file()) continue;
    std::ifstream file(entry.path(), std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    EXPECT_EQ(ulpxtest::checkConsoleInput(bytes), "") << entry.path().filename();
    ++replayed;
  }
  EXPECT_GT(replayed, 20u) << "the kept inputs are missing";
}

// The model that the replayed reads are compared with: the records, where
// each ends in the input, and the field a character read makes of one.
TEST(InputCorpus, ModelRecordsSplitAsTheSourceDoes) {
  const auto records = ulpxtest::modelRecords("a\r\r\nb\n\nc\r");
  ASSERT_EQ(records.size(), 4u);
  EXPECT_EQ(records[0].text, "a\r");
  EXPECT_EQ(records[0].end, 4u);
  EXPECT_EQ(records[1].text, "b");
  EXPECT_EQ(records[2].text, "");
  EXPECT_EQ(records[3].text, "c");
  EXPECT_EQ(records[3].end, 9u);
  EXPECT_EQ(ulpxtest::modelField("abcdefghij", {5, 8}), "defgh");
  EXPECT_EQ(ulpxtest::modelField("ab", {8, 5}), "ab      ");
}

}  // namespace
