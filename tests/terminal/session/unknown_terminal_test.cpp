// The refusal for a terminal type the machine's terminfo does not know.
#include <gtest/gtest.h>

#include <string>

#include "terminal/session/terminfo.h"

namespace nuvo {
namespace {

// An SSH user's terminal (foot, Alacritty, kitty) is often unknown to a
// server with only the basic entries: the refusal names the type and the
// package that adds the others.
TEST(UnknownTerminal, RefusalNamesTheTypeAndThePackageWithMoreTypes) {
  TerminalCapabilities caps;
  std::string error;
  ASSERT_FALSE(ReadTerminfo("nuvo-no-such-terminal", -1, &caps, &error));
  EXPECT_NE(error.find("terminal type 'nuvo-no-such-terminal' is not known"), std::string::npos) << error;
  EXPECT_NE(error.find("ncurses-term"), std::string::npos) << error;
}

}  // namespace
}  // namespace nuvo
