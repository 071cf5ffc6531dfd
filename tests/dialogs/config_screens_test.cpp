// The configuration choices and their notices.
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

std::string Cells(const ScreenState& s, int row, int col, const std::string& like) {
  return RowText(s, row, col, col + static_cast<int>(like.size()) - 1);
}

struct ChoiceCase {
  const char* name;
  const char* open;
  const char* fixture;
  int depth;
};

void PrintTo(const ChoiceCase& c, std::ostream* os) { *os << c.name << " (fixture " << c.fixture << ")"; }

class ChoiceScreen : public ::testing::TestWithParam<ChoiceCase> {};

TEST_P(ChoiceScreen, DrawsItsChoicesOverTheOneBeforeIt) {
  const ChoiceCase& c = GetParam();
  Journey j;
  Seen choice;
  j.backend.type(c.open).check(j.look(choice)).type("q\r");
  EXPECT_EQ(j.run(), 0);
  EXPECT_TRUE(j.backend.scriptDone());
  EXPECT_EQ(choice.depth, c.depth);
  EXPECT_SCREEN(choice.screen, c.fixture);
}

INSTANTIATE_TEST_SUITE_P(Screens, ChoiceScreen,
                         ::testing::Values(ChoiceCase{"Config", "i\rf\r", "config-window", 4},
                                           ChoiceCase{"Sound", "i\rf\rs\r", "config-sound", 5},
                                           ChoiceCase{"Video", "i\rf\rv\r", "config-video", 5}),
                         [](const auto& param) { return std::string(param.param.name); });

// Each letter in either case leads where its lowercase letter does.
TEST(ChoiceRules, EachLetterOpensItsScreenInEitherCase) {
  struct Case {
    const char* open;
    int depth;
    int row, col;
    const char* text;  // what identifies the screen waiting then
  };
  const Case cases[] = {
      {"i\rF\r", 4, 8, 13, "ound config"},    {"i\rf\rS\r", 5, 8, 13, "C sound"},
      {"i\rf\rV\r", 5, 8, 13, "SICII graphics"}, {"i\rf\rs\rP\r", 6, 8, 13, "OK!"},
      {"i\rf\rs\rS\r", 6, 8, 13, "OK!"},       {"i\rf\rv\rV\r", 6, 7, 23, "ERROR!"},
      {"i\rf\rv\rA\r", 6, 26, 64, "Time came here:"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.open);
    Journey j;
    Seen seen;
    j.backend.type(c.open).check(j.look(seen)).type("q\r");
    EXPECT_EQ(j.run(), 0);
    EXPECT_TRUE(j.backend.scriptDone());
    EXPECT_EQ(seen.depth, c.depth);
    EXPECT_EQ(Cells(seen.screen, c.row, c.col, c.text), c.text);
  }
}

// ASICII needs no notice and no pause: the desktop comes at once.
TEST(ChoiceRules, AsiciiGoesStraightToTheDesktop) {
  Journey j;
  Seen desktop;
  j.backend.type("i\rf\rv\ra\r").check(j.look(desktop)).type("q\r");
  EXPECT_EQ(j.run(), 0);
  EXPECT_EQ(desktop.depth, 6);  // Splash, desktop, Options, Config, Video, desktop
  EXPECT_SCREEN(desktop.screen, "desktop");
}

// Anything else makes the choice screen return; its activator has nothing
// for its own command, and the chain unwinds to the first desktop, whose
// second Games rule draws the Games window beside the box left on display.
TEST(ChoiceRules, AnyOtherCommandReturnsAtOnceLeavingTheBox) {
  struct Case {
    const char* open;
    const char* command;
    const char* label;  // row 8 from column 12
  };
  const Case cases[] = {
      {"i\rf\r", "", "Sound config"},      {"i\rf\r", "p", "Sound config"},
      {"i\rf\rs\r", "a", "PC sound"},      {"i\rf\rs\r", "v", "PC sound"},
      {"i\rf\rv\r", "s", "ASICII graphics"}, {"i\rf\rv\r", "vv", "ASICII graphics"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.open) + "\"" + c.command + "\"");
    Journey j;
    Seen after;
    j.backend.type("g\rb\r").type(c.open).type(c.command).type("\r").check(j.look(after)).type("q\r");
    EXPECT_EQ(j.run(), 0);
    EXPECT_TRUE(j.backend.scriptDone());
    EXPECT_EQ(after.depth, 3);
    EXPECT_EQ(RowText(after.screen, 10, 17, 21), "Games");
    EXPECT_EQ(Cells(after.screen, 8, 12, c.label), c.label);
  }
}

struct NoticeCase {
  const char* name;
  const char* open;
  const char* fixture;
};

void PrintTo(const NoticeCase& c, std::ostream* os) { *os << c.name << " (fixture " << c.fixture << ")"; }

class Notice : public ::testing::TestWithParam<NoticeCase> {};

// Shown for 36 timer ticks (just under 2 seconds), then a fresh desktop on
// top of the chain; a command it does not know unwinds everything.
TEST_P(Notice, StaysTwoSecondsThenOpensADesktop) {
  const NoticeCase& c = GetParam();
  Journey j;
  Seen notice, stillThere, desktop;
  bool waitedAfterwards = false;
  j.backend.type(c.open).check(j.look(notice));
  j.backend.advanceMs(1900).check(j.look(stillThere)).advanceMs(200).check(j.look(desktop)).type("q\r");
  j.backend.check([&](const ScreenState&) { waitedAfterwards = true; }).type("q\r");
  EXPECT_EQ(j.run(), 0);
  EXPECT_FALSE(waitedAfterwards);
  EXPECT_EQ(notice.depth, 6);
  EXPECT_SCREEN(notice.screen, c.fixture);
  EXPECT_EQ(stillThere.depth, 6);
  EXPECT_EQ(stillThere.screen, notice.screen);
  EXPECT_EQ(desktop.depth, 7);
  EXPECT_SCREEN(desktop.screen, "desktop-after-pause");
}

// A key pressed during the pause ends it and is the desktop's first typed
// character; no time has passed, so the desktop shows the same arrival time.
TEST_P(Notice, AKeyEndsThePauseAndStartsTheDesktopCommand) {
  const NoticeCase& c = GetParam();
  Journey j;
  Seen desktop;
  j.backend.type(c.open).type("x").check(j.look(desktop)).type("\r");
  EXPECT_EQ(j.run(), 0);
  EXPECT_TRUE(j.backend.scriptDone());
  EXPECT_EQ(desktop.depth, 7);
  EXPECT_EQ(RowText(desktop.screen, 2, 68, 78), "Command:? x");
  EXPECT_EQ(desktop.screen.at(2, 78).fg, 2);
  EXPECT_EQ(RowText(desktop.screen, 27, 66, 75), "1:45 PM 07");
}

INSTANTIATE_TEST_SUITE_P(Notices, Notice,
                         ::testing::Values(NoticeCase{"VgaError", "i\rf\rv\rv\r", "config-vga-error"},
                                           NoticeCase{"OkPcSound", "i\rf\rs\rp\r", "config-ok-pc-sound"},
                                           NoticeCase{"OkSoundBlaster", "i\rf\rs\rs\r",
                                                      "config-ok-sound-blaster"}),
                         [](const auto& param) { return std::string(param.param.name); });

}  // namespace
}  // namespace nuvo
