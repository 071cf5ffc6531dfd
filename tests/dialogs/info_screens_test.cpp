// The six information screens: a window of fixed text and one rule, "b",
// back to a new desktop.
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

struct InfoCase {
  const char* name;
  const char* open;  // from the first desktop
  const char* fixture;
  const char* back;  // some way of typing b
  // A piece of the window that stays in view beside the Games window.
  int row, col;
  const char* text;
};

void PrintTo(const InfoCase& c, std::ostream* os) { *os << c.name << " (fixture " << c.fixture << ")"; }

const InfoCase kInfoScreens[] = {
    {"About", "p\rb\r", "info-about", "b", 5, 14, "About Tolbarn Inc. Nuvo"},
    {"HelpWelcome", "p\rl\r", "info-help-welcome", "B", 5, 23, "Help"},
    {"UsingHelp", "p\ru\r", "info-using-help", " b ", 5, 18, "Using Help"},
    {"Files", "m\rl\r", "info-files", "\"b\"", 9, 22, "Files"},
    {"Setup", "m\rs\r", "info-setup", "B ", 12, 7, "Video:"},
    {"Display", "m\rd\r", "info-display", "\"B\"", 6, 26, "Display"},
};

class InfoScreen : public ::testing::TestWithParam<InfoCase> {};

// "b" opens a desktop on top of the screen, its activator and the first
// desktop; a command that desktop does not know unwinds all of them and
// the program ends without drawing anything more.
TEST_P(InfoScreen, ShowsItsTextAndGoesBackWithB) {
  const InfoCase& c = GetParam();
  Journey j;
  Seen info, desktop;
  bool waitedAfterwards = false;
  j.backend.type(c.open).check(j.look(info)).type(c.back).type("\r").check(j.look(desktop)).type("q\r");
  j.backend.check([&](const ScreenState&) { waitedAfterwards = true; }).type("q\r");
  EXPECT_EQ(j.run(), 0);
  EXPECT_FALSE(waitedAfterwards);
  EXPECT_EQ(info.depth, 4);  // Splash, desktop, menu or window, this screen
  EXPECT_SCREEN(info.screen, c.fixture);
  EXPECT_EQ(desktop.depth, 5);
  EXPECT_SCREEN(desktop.screen, "desktop");
}

// Anything but b returns at once to the activator, which has nothing left
// for its own command; the chain unwinds to the first desktop, whose second
// Games rule draws the Games window over the screen still on the display.
TEST_P(InfoScreen, AnyOtherCommandReturnsAtOnceLeavingTheWindow) {
  const InfoCase& c = GetParam();
  for (const char* command : {"", "bb", "a", "back"}) {
    SCOPED_TRACE(command);
    Journey j;
    Seen after;
    j.backend.type("g\rb\r").type(c.open).type(command).type("\r").check(j.look(after)).type("q\r");
    EXPECT_EQ(j.run(), 0);
    EXPECT_TRUE(j.backend.scriptDone());
    EXPECT_EQ(after.depth, 3);
    EXPECT_EQ(RowText(after.screen, 10, 17, 21), "Games");
    EXPECT_EQ(RowText(after.screen, c.row, c.col, c.col + static_cast<int>(std::string(c.text).size()) - 1),
              c.text);
    EXPECT_EQ(after.screen.at(c.row, c.col).fg, 14);
  }
}

INSTANTIATE_TEST_SUITE_P(Screens, InfoScreen, ::testing::ValuesIn(kInfoScreens),
                         [](const auto& param) { return std::string(param.param.name); });

// The menus' and the Main window's uppercase letters open the same screens.
TEST(InfoScreenOpening, UppercaseLettersOpenTheSameScreens) {
  struct Case {
    const char* open;
    int row, col;
    const char* title;
  };
  const Case cases[] = {
      {"p\rB\r", 5, 14, "About Tolbarn Inc. Nuvo"}, {"p\rL\r", 5, 23, "Help"},
      {"p\rU\r", 5, 18, "Using Help"},              {"m\rL\r", 9, 22, "Files"},
      {"m\rS\r", 10, 20, "Tolbarn Inc. Nuvo setup"}, {"m\rD\r", 6, 26, "Display"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.open);
    Journey j;
    Seen info;
    j.backend.type(c.open).check(j.look(info)).type("q\r");
    EXPECT_EQ(j.run(), 0);
    EXPECT_EQ(info.depth, 4);
    EXPECT_EQ(RowText(info.screen, c.row, c.col, c.col + static_cast<int>(std::string(c.title).size()) - 1),
              c.title);
    EXPECT_EQ(info.screen.at(2, 68).fg, 14);  // the yellow prompt
  }
}

}  // namespace
}  // namespace nuvo
