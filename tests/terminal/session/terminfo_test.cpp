// What the terminfo reader makes of an entry's cursor capabilities.
#include "terminal/session/terminfo.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ostream>
#include <string>

#include "support/terminfo_entry.h"

namespace nuvo {
namespace {

struct CursorCase {
  const char* name;  // for the test's name
  const char* term;
  const char* hide;
  const char* show;
  const char* veryVisible;
};

void PrintTo(const CursorCase& c, std::ostream* os) { *os << c.term; }

class CursorCapabilities : public ::testing::TestWithParam<CursorCase> {};

// A cursor is hidden only by an entry that can show it again, and whatever
// shows it is in showCursor: the restore and the frame writer send that.
TEST_P(CursorCapabilities, HiddenOnlyWhereItCanBeShownAgain) {
  const testing::TerminfoEntries entries(testing::kCursorEntries);
  if (!entries.ok()) GTEST_SKIP() << "tic could not compile the test entries";
  const char* before = std::getenv("TERMINFO");
  const std::string saved = before ? before : "";
  setenv("TERMINFO", entries.directory().c_str(), 1);
  TerminalCapabilities caps;
  std::string error;
  const bool read = ReadTerminfo(GetParam().term, -1, &caps, &error);
  if (before) {
    setenv("TERMINFO", saved.c_str(), 1);
  } else {
    unsetenv("TERMINFO");
  }
  ASSERT_TRUE(read) << error;
  EXPECT_EQ(caps.hideCursor, GetParam().hide);
  EXPECT_EQ(caps.showCursor, GetParam().show);
  EXPECT_EQ(caps.veryVisibleCursor, GetParam().veryVisible);
}

INSTANTIATE_TEST_SUITE_P(
    Entries, CursorCapabilities,
    ::testing::Values(CursorCase{"AllThree", "xterm-256color", "\x1b[?25l", "\x1b[?12l\x1b[?25h", "\x1b[?12;25h"},
                      CursorCase{"HideOnly", "nuvo-civis-only", "", "", ""},
                      CursorCase{"VeryVisibleShows", "nuvo-cvvis-only", "\x1b[?25l", "\x1b[?12;25h", ""},
                      CursorCase{"VeryVisibleShowsWithoutShapes", "nuvo-cvvis-no-ss", "\x1b[?25l", "\x1b[?12;25h", ""}),
    [](const ::testing::TestParamInfo<CursorCase>& param) { return std::string(param.param.name); });

}  // namespace
}  // namespace nuvo
