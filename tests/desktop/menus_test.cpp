// The File, Options and Help drop-downs, driven as whole journeys.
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

// "g" at the first desktop, "b" in the Games window: a second desktop. When
// everything above it has returned, the first desktop's second "g" rule
// draws the Games window again over whatever is on the display and waits.
constexpr const char* kOverGames = "g\rb\r";

struct MenuCase {
  const char* name;
  const char* open;
  const char* fixture;
};

void PrintTo(const MenuCase& c, std::ostream* os) { *os << c.name << " menu (fixture " << c.fixture << ")"; }

class MenuPicture : public ::testing::TestWithParam<MenuCase> {};

TEST_P(MenuPicture, DrawsItsBoxOverTheDesktopAndWaitsAtItsPrompt) {
  const MenuCase& c = GetParam();
  Journey j;
  Seen menu;
  j.backend.type(c.open).type("\r").check(j.look(menu)).type("q\r");
  EXPECT_EQ(j.run(), 0);
  EXPECT_TRUE(j.backend.scriptDone());
  EXPECT_EQ(menu.depth, 3);  // Splash, desktop, menu
  EXPECT_SCREEN(menu.screen, c.fixture);
}

INSTANTIATE_TEST_SUITE_P(Menus, MenuPicture,
                         ::testing::Values(MenuCase{"File", "f", "menu-file"},
                                           MenuCase{"Options", "i", "menu-options"},
                                           MenuCase{"Help", "p", "menu-help"}),
                         [](const auto& param) { return std::string(param.param.name); });

struct UnmatchedCase {
  const char* open;
  const char* command;
  int lastBoxRow;  // the shade row
};

// A command no rule knows closes nothing: the menu returns with its box on
// the display, and every activation below it returns in turn.
TEST(MenuUnmatched, ReturnsAtOnceLeavingItsBoxOnTheDisplay) {
  const UnmatchedCase cases[] = {
      {"f", "e", 8},   // Exit's letter is its second
      {"f", "fi", 8},  // two letters
      {"F", "", 8},
      {"i", "o", 8},
      {"I", "q", 8},
      {"p", "h", 6},  // Help opens with its third letter
      {"p", " ", 6},
  };
  for (const UnmatchedCase& c : cases) {
    SCOPED_TRACE(std::string(c.open) + " then \"" + c.command + "\"");
    Journey j;
    Seen menu, after;
    bool waitedAgain = false;
    j.backend.type(kOverGames).type(c.open).type("\r").check(j.look(menu));
    j.backend.type(c.command).type("\r").check(j.look(after)).type("q\r");
    j.backend.check([&](const ScreenState&) { waitedAgain = true; });
    EXPECT_EQ(j.run(), 0);
    EXPECT_FALSE(waitedAgain);
    EXPECT_EQ(menu.depth, 5);
    EXPECT_EQ(after.depth, 3);  // back at the first desktop's second Games window
    EXPECT_EQ(RowText(after.screen, 10, 17, 21), "Games");
    for (int row = 3; row <= c.lastBoxRow; ++row) {
      EXPECT_EQ(RowText(after.screen, row, 1, 40), RowText(menu.screen, row, 1, 40)) << "row " << row;
      for (int col = 1; col <= 40; ++col) {
        EXPECT_EQ(after.screen.at(row, col).fg, menu.screen.at(row, col).fg) << row << "," << col;
      }
    }
  }
}

// Reload is a nested desktop: cleared, redrawn, with the time of its drawing.
TEST(OptionsMenuReload, OpensAFreshDesktopOnTopOfTheChain) {
  struct Case {
    const char* command;
    long waitMs;  // time spent at the Options prompt
    const char* arrival;
  };
  for (const Case& c : {Case{"l", 0, "1:45 PM 07"}, Case{"L", 65'000, "1:46 PM 12"}, Case{" l", 0, "1:45 PM 07"}}) {
    SCOPED_TRACE(c.command);
    Journey j;
    Seen desktop;
    j.backend.type("i\r").advanceMs(c.waitMs).type(c.command).type("\r").check(j.look(desktop)).type("q\r");
    EXPECT_EQ(j.run(), 0);
    EXPECT_TRUE(j.backend.scriptDone());
    EXPECT_EQ(desktop.depth, 4);  // Splash, desktop, Options, desktop
    EXPECT_EQ(RowText(desktop.screen, 27, 66, 75), c.arrival);
    if (c.waitMs == 0) EXPECT_SCREEN(desktop.screen, "desktop");
  }
}

}  // namespace
}  // namespace nuvo
