// The Main, Applications and Games windows, driven as whole journeys.
#include <gtest/gtest.h>

#include <string>

#include "screens/activation.h"
#include "support/journey.h"
#include "support/screen_text.h"

namespace nuvo {
namespace {

using testing::Journey;
using testing::Seen;
using testing::RowText;

// Cells that differ between two pictures, outside row 2 (the prompt) and
// outside the Games window with its shade (rows 10-16, columns 13-49).
int DifferOutsideGamesWindow(const ScreenState& a, const ScreenState& b) {
  int differ = 0;
  for (int row = 1; row <= kMode12Rows; ++row) {
    for (int col = 1; col <= kColumns; ++col) {
      const bool games = row >= 10 && row <= 16 && col >= 13 && col <= 49;
      if (row != 2 && !games && !(a.at(row, col) == b.at(row, col))) ++differ;
    }
  }
  return differ;
}

struct WindowCase {
  const char* name;
  const char* open;
  const char* fixture;
  const char* leave;  // the Games window opens twice
};

void PrintTo(const WindowCase& c, std::ostream* os) { *os << c.name << " window (fixture " << c.fixture << ")"; }

class WindowPicture : public ::testing::TestWithParam<WindowCase> {};

TEST_P(WindowPicture, DrawsItsWindowOverTheDesktopAndWaitsAtItsPrompt) {
  const WindowCase& c = GetParam();
  Journey j;
  Seen window;
  j.backend.type(c.open).type("\r").check(j.look(window)).type(c.leave);
  EXPECT_EQ(j.run(), 0);
  EXPECT_TRUE(j.backend.scriptDone());
  EXPECT_EQ(window.depth, 3);
  EXPECT_SCREEN(window.screen, c.fixture);
}

INSTANTIATE_TEST_SUITE_P(Windows, WindowPicture,
                         ::testing::Values(WindowCase{"Main", "m", "window-main", "q\r"},
                                           WindowCase{"Applications", "a", "window-applications", "q\r"},
                                           WindowCase{"Games", "g", "window-games", "q\rq\r"}),
                         [](const auto& param) { return std::string(param.param.name); });

// Main and Applications have no way back: "b" matches nothing, like any other
// unknown command, and the window returns with its picture left as it was.
TEST(GroupWindowUnmatched, ReturnsToTheDesktopThatOpenedItLeavingThePicture) {
  struct Case {
    const char* open;
    const char* command;
  };
  const Case cases[] = {
      {"m", "b"}, {"m", "f"},  // Files opens with its third letter
      {"M", ""},  {"a", "B"}, {"a", "d"}, {"A", "ac"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.open) + " then \"" + c.command + "\"");
    Journey j;
    Seen window, after;
    bool waitedAgain = false;
    j.backend.type("g\rb\r").type(c.open).type("\r").check(j.look(window));
    j.backend.type(c.command).type("\r").check(j.look(after)).type("q\r");
    j.backend.check([&](const ScreenState&) { waitedAgain = true; });
    EXPECT_EQ(j.run(), 0);
    EXPECT_FALSE(waitedAgain);
    EXPECT_EQ(window.depth, 5);
    // The second desktop returned without a redraw and the Games window it
    // came from returned too: the first desktop opened Games again.
    EXPECT_EQ(after.depth, 3);
    EXPECT_EQ(RowText(after.screen, 10, 17, 21), "Games");
    EXPECT_EQ(DifferOutsideGamesWindow(window.screen, after.screen), 0);
  }
}

// The desktop's fourth and seventh rules both open Games: an unmatched
// command opens it a second time over the same picture; the next one
// returns past the desktop.
TEST(GamesWindowTwice, OpensAgainWhenTheFirstActivationReturns) {
  struct Case {
    const char* open;
    const char* first;
  };
  for (const Case& c : {Case{"g", "q"}, Case{"G", "s"}, Case{"g", "bo"}}) {
    SCOPED_TRACE(std::string(c.open) + " then " + c.first);
    Journey j;
    Seen first, second;
    j.backend.type(c.open).type("\r").check(j.look(first));
    j.backend.type(c.first).type("\r").check(j.look(second)).type("z\r");
    EXPECT_EQ(j.run(), 0);
    EXPECT_TRUE(j.backend.scriptDone());
    EXPECT_EQ(first.depth, 3);
    EXPECT_EQ(second.depth, 3);
    EXPECT_EQ(RowText(second.screen, 2, 68, 78), "Command:? " + std::string(c.first).substr(0, 1));
    EXPECT_EQ(second.screen.at(2, 78).fg, 7);  // the first prompt's echo, grey
    int differ = 0;
    for (int row = 1; row <= kMode12Rows; ++row) {
      for (int col = 1; col <= kColumns; ++col) {
        if (!(row == 2 && col >= 78) && !(first.screen.at(row, col) == second.screen.at(row, col))) ++differ;
      }
    }
    EXPECT_EQ(differ, 0);
  }
}

// "b" leads to a new desktop on top of the chain; a command it does not know
// comes back to the first desktop, whose command is still "g".
TEST(GamesWindowBack, OpensANestedDesktopAndComesBackToTheFirstOne) {
  for (const char* back : {"b", "B", " b ", "\"B\""}) {
    SCOPED_TRACE(back);
    Journey j;
    Seen desktop, again;
    j.backend.type("g\r").type(back).type("\r").check(j.look(desktop));
    // Time passes, so a redraw of the desktop would show another arrival time.
    j.backend.advanceMs(3000).type("q\r").check(j.look(again)).type("q\r");
    EXPECT_EQ(j.run(), 0);
    EXPECT_TRUE(j.backend.scriptDone());
    EXPECT_EQ(desktop.depth, 4);  // Splash, desktop, Games, desktop
    EXPECT_SCREEN(desktop.screen, "desktop");
    EXPECT_EQ(again.depth, 3);
    EXPECT_EQ(RowText(again.screen, 10, 17, 21), "Games");
    EXPECT_EQ(DifferOutsideGamesWindow(desktop.screen, again.screen), 0);
  }
}

}  // namespace
}  // namespace nuvo
