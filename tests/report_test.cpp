// The report text: report lines, the system error line, the traceback and
// the buffer that holds them.  The end-to-end tests check the same reports
// as the program writes them.
#include "textio/report.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/sanitizers.h"

namespace {

using textio::ReportBuffer;

// Pins down the exact bytes of the runtime's error reports by appending pieces to a ReportBuffer
// and comparing its view with literal text. The first tests cover whole report lines, the next
// ones the number, field and template primitives and the cut at the buffer's capacity. The last
// two take a live traceback, split it into lines and check first the column layout and then,
// through addr2line, that a printed address leads back to the code. Each test makes its own
// buffer, because appends accumulate.
struct ReportLineCase {
  int message;
  long long unit;
  const char* file;
  const char* line;
};

TEST(ReportLine, PrefixTextUnitAndFileEndWithCrLf) {
  const ReportLineCase cases[] = {
      {24, -4, "CONIN$", "runerr: severe (24): end-of-file during read, unit -4, file CONIN$\r\n"},
      {59, -4, "CONIN$",
       "runerr: severe (59): list-directed I/O syntax error, unit -4, file CONIN$\r\n"},
      {64, -4, "CONIN$", "runerr: severe (64): input conversion error, unit -4, file CONIN$\r\n"},
      {38, -1, "CONOUT$", "runerr: severe (38): error during write, unit -1, file CONOUT$\r\n"},
      {29, 1, "/no/such/dir/a.rez",
       "runerr: severe (29): file not found, unit 1, file /no/such/dir/a.rez\r\n"},
      {47, 1, "/tmp/ro.rez",
       "runerr: severe (47): write to READONLY file, unit 1, file /tmp/ro.rez\r\n"},
      {9, 1, "/tmp/x.rez",
       "runerr: severe (9): permission to access file denied, unit 1, file /tmp/x.rez\r\n"},
      {41, 1, "ignored", "runerr: severe (41): insufficient virtual memory\r\n"},
      {105, -1, "CONOUT$",
       "runerr: severe (105): there is no data-edit-descriptor to match a data-item in the I/O "
       "list, unit -1, file CONOUT$\r\n"},
      // 200 takes its event word where the I/O messages take the file name.
      {200, 0, "control-C", "runerr: error (200): program aborting due to control-C event\r\n"},
      // A number outside the catalogue still gives a well-formed severe line.
      {7, 1, "x", "runerr: severe (7): \r\n"},
  };
  for (const ReportLineCase& c : cases) {
    // A fresh buffer for each case, since the view returns everything appended so far and would
    // otherwise start with the earlier cases' lines.
    auto buffer = std::make_unique<ReportBuffer>();
    textio::appendReportLine(*buffer, c.message, c.unit, c.file);
    EXPECT_EQ(buffer->view(), c.line) << "message " << c.message;
  }
}

TEST(ReportLine, SystemErrorLineUsesThePlatformText) {
  auto buffer = std::make_unique<ReportBuffer>();
  textio::appendSystemErrorLine(*buffer, ENOSPC);
  // Appended to the same buffer on purpose: the second line must follow the first one's CR LF.
  // 99999 is no errno value, so the platform's fallback text with the number is expected.
  textio::appendSystemErrorLine(*buffer, 99999);
  EXPECT_EQ(buffer->view(), "runerr: No space left on device\r\nrunerr: Unknown error 99999\r\n");
}

TEST(ReportBuffer, NumbersAndFieldsAreLaidOutLikePrintf) {
  auto buffer = std::make_unique<ReportBuffer>();
  // LLONG_MIN has no positive counterpart in long long, so a conversion that simply negates the
  // value first would overflow here.
  buffer->appendDecimal(LLONG_MIN);
  buffer->append("|");
  buffer->appendDecimal(0);
  buffer->append("|");
  buffer->appendHex(0xABC, 8);
  buffer->append("|");
  // Eight is a minimum number of digits, not a limit: 0xABC gives 00000ABC, while this nine-digit
  // value must come out whole as 123456789.
  buffer->appendHex(0x123456789ULL, 8);
  buffer->append("|");
  // The width both cuts and pads: ten letters become "abcd", and "ab" becomes "ab" plus two
  // spaces, or two spaces plus "ab" in appendRight.
  buffer->appendLeft("abcdefghij", 4);
  buffer->append("|");
  buffer->appendLeft("ab", 4);
  buffer->append("|");
  buffer->appendRight("ab", 4);
  buffer->append("|");
  // The one number fills both %d and %i, %% gives a single percent sign, and the unknown %q is
  // copied through unchanged.
  buffer->appendTemplate("%% %d/%i %s %q", -12, "str");
  char expected[256];
  std::snprintf(expected, sizeof expected, "%lld|%d|%8.8X|%8.8llX|%-4.4s|%-4.4s|%4.4s|%s",
                LLONG_MIN, 0, 0xABCu, 0x123456789ULL, "abcdefghij", "ab", "ab", "% -12/-12 str %q");
  EXPECT_EQ(buffer->view(), expected);
}

TEST(ReportBuffer, TextBeyondTheBufferIsCut) {
  auto buffer = std::make_unique<ReportBuffer>();
  std::string longText(textio::reportBufferSize - 3, 'a');
  // This leaves room for three characters, so of the next six only "bcd" fits. The tail "abcd"
  // shows that an append which does not fit is cut, not dropped as a whole.
  buffer->append(longText);
  buffer->append("bcdefg");
  ASSERT_EQ(buffer->view().size(), textio::reportBufferSize);
  EXPECT_EQ(buffer->view().substr(textio::reportBufferSize - 4), "abcd");
}

// Removes only the '\n' of each line; a '\r' would stay and make the comparisons fail. A final
// newline adds no empty line at the end.
std::vector<std::string> splitLines(std::string_view text) {
  std::vector<std::string> lines;
  std::istringstream in{std::string(text)};
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

std::string ownImagePath() {
  char path[4096];
  // readlink writes no terminating zero, so the string is built from the returned length. A
  // failure gives an empty path.
  ssize_t n = readlink("/proc/self/exe", path, sizeof path - 1);
  return n > 0 ? std::string(path, static_cast<std::size_t>(n)) : std::string();
}

// Returns the command's standard output only. The exit status is dropped, and a pipe that cannot
// be opened looks the same as a command that prints nothing.
std::string runCommand(const std::string& command) {
  std::string output;
  FILE* pipe = popen(command.c_str(), "r");
  if (pipe == nullptr) return output;
  char chunk[512];
  for (std::size_t n; (n = std::fread(chunk, 1, sizeof chunk, pipe)) > 0;) output.append(chunk, n);
  pclose(pipe);
  return output;
}

TEST(Traceback, HeaderAndFrameLinesFollowTheirTemplates) {
  auto buffer = std::make_unique<ReportBuffer>();
  textio::appendTraceback(*buffer);
  std::vector<std::string> lines = splitLines(buffer->view());
  ASSERT_GE(lines.size(), 3u);
  EXPECT_EQ(lines[0] + "\n",
            "Image              PC        Routine            Line        Source             \n");
  // "%-17.17s  %8.8X  %-17.17s  %10.10s  %s" with routine, line and source unknown.
  const std::string unknownTail = "  Unknown" + std::string(15, ' ') + "Unknown  Unknown";
  for (std::size_t i = 1; i < lines.size(); ++i) {
    const std::string& line = lines[i];
    // 19 is the 17-column image name plus two spaces. The check must come before the substr calls
    // below, as the unsigned subtraction for the address length would wrap on a shorter line.
    ASSERT_GT(line.size(), 19u + unknownTail.size()) << line;
    // The address has no fixed width, as %8.8X sets only a minimum, so its length is what remains
    // between the name and the tail. With the 40-character tail, a 71-character line leaves 12
    // digits.
    const std::string address = line.substr(19, line.size() - 19 - unknownTail.size());
    EXPECT_NE(line[0], ' ') << line;
    EXPECT_EQ(line.substr(17, 2), "  ") << line;
    EXPECT_GE(address.size(), 8u) << line;
    EXPECT_EQ(address.find_first_not_of("0123456789ABCDEF"), std::string::npos) << line;
    EXPECT_EQ(line.substr(line.size() - unknownTail.size()), unknownTail) << line;
  }
  EXPECT_EQ(buffer->view().find("Stack trace terminated abnormally."), std::string_view::npos);
}

// The address of a frame in the program's own image must lead addr2line
// to the routine that made the frame.
TEST(Traceback, OwnImageAddressesResolveWithAddr2line) {
  if (system("command -v addr2line >/dev/null 2>&1") != 0)
    GTEST_SKIP() << "addr2line not installed";
  const std::string image = ownImagePath();
  // Without a slash rfind gives npos, and npos + 1 wraps to 0, which keeps the whole string.
  const std::string imageName = image.substr(image.rfind('/') + 1);
  auto buffer = std::make_unique<ReportBuffer>();
  textio::appendTraceback(*buffer);
  std::vector<std::string> lines = splitLines(buffer->view());
  std::vector<std::string> ownRoutines;
  // Two frames of the image are enough: the walk's caller and possibly an interceptor before it.
  // Stopping there also saves further addr2line runs.
  for (std::size_t i = 1; i < lines.size() && ownRoutines.size() < 2; ++i) {
    // The name is padded and cut as in the report, so an image name longer than 17 characters
    // still matches by its first 17.
    if (lines[i].substr(0, 17) != (imageName + std::string(17, ' ')).substr(0, 17)) continue;
    const std::string address = lines[i].substr(19, lines[i].find(' ', 19) - 19);
    // With -f the routine name is the first line of the output and the source position the second.
    // addr2line expects addresses as the image file has them, not as a position-independent
    // program is loaded.
    ownRoutines.push_back(runCommand("addr2line -f -e '" + image + "' 0x" + address));
  }
  ASSERT_FALSE(ownRoutines.empty()) << "no frame of " << imageName << " in\n" << buffer->view();
  // The innermost frame of our image is the walk's caller.  A sanitizer
  // runtime linked into the image (as Clang links it) adds its interceptor
  // of backtrace() as a frame of the image just inside it.
  const bool interceptorFirst = ownRoutines[0].rfind("backtrace\n", 0) == 0 && ownRoutines.size() > 1 &&
                                ULPX_UNDER_ADDRESS_SANITIZER;
  const std::string& walkCaller = ownRoutines[interceptorFirst ? 1 : 0];
  // Searched as a substring because addr2line, run without -C, prints the mangled C++ name.
  EXPECT_NE(walkCaller.find("appendTraceback"), std::string::npos) << walkCaller;
}

}  // namespace
