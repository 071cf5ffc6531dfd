// The exit confirmation: every answer ends the program, "n" only after the
// desktop it opens has returned.
#include <gtest/gtest.h>

#include <string>

#include "screens/activation.h"
#include "support/journey.h"
#include "support/screen_text.h"

namespace nuvo {
namespace {

using testing::Journey;
using testing::Seen;

TEST(ExitConfirm, DrawsItsWindowOverTheFileMenuWithAYellowPrompt) {
  Journey j;
  Seen exit;
  j.backend.type("f\rx\r").check(j.look(exit)).type("y\r");
  EXPECT_EQ(j.run(), 0);
  EXPECT_TRUE(j.backend.scriptDone());
  EXPECT_EQ(exit.depth, 4);  // Splash, desktop, File, Exit?
  EXPECT_SCREEN(exit.screen, "exit-confirm");
}

struct AnswerCase {
  const char* answer;
  bool desktopFirst;
};

void PrintTo(const AnswerCase& c, std::ostream* os) {
  *os << '"' << c.answer << (c.desktopFirst ? "\", a desktop first" : "\", the end at once");
}

class ExitAnswer : public ::testing::TestWithParam<AnswerCase> {};

// Reached over a second desktop opened from the Games window: if the screen
// ever returned, the first desktop would open the Games window again and wait.
TEST_P(ExitAnswer, EndsTheProgramWithoutReturning) {
  const AnswerCase& c = GetParam();
  Journey j;
  Seen exit, desktop;
  bool waitedAfterwards = false;
  j.backend.type("g\rb\rf\rX\r").check(j.look(exit)).type(c.answer).type("\r");
  if (c.desktopFirst) j.backend.check(j.look(desktop)).type("q\r");
  j.backend.check([&](const ScreenState&) { waitedAfterwards = true; }).type("q\r");
  EXPECT_EQ(j.run(), 0);
  EXPECT_FALSE(waitedAfterwards);
  EXPECT_EQ(exit.depth, 6);
  if (c.desktopFirst) {
    EXPECT_EQ(desktop.depth, 7);  // a nested desktop above Exit?
    EXPECT_SCREEN(desktop.screen, "desktop");
  }
  EXPECT_EQ(j.screen().mode, DisplayMode::kStartUp);
}

INSTANTIATE_TEST_SUITE_P(Answers, ExitAnswer,
                         ::testing::Values(AnswerCase{"y", false}, AnswerCase{"Y", false},
                                           AnswerCase{"q", false}, AnswerCase{"", false},
                                           AnswerCase{"no", false},  // not "n"
                                           AnswerCase{"yes", false}, AnswerCase{"n", true},
                                           AnswerCase{"N", true}, AnswerCase{" n ", true},
                                           AnswerCase{"\"N\"", true}),
                         [](const auto& i) { return testing::BytesName(i.param.answer); });

}  // namespace
}  // namespace nuvo
