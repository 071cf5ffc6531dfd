// Draw and Type: the application frame over the Applications window, the
// tool strip, Type's free line and save question, and their rules.
#include <gtest/gtest.h>

#include "support/journey.h"
#include "support/screen_text.h"

namespace nuvo {
namespace {

using testing::Journey;
using testing::RowText;

void OpenDraw(Journey& j) { j.backend.type("a\r").type("a\r"); }
void OpenType(Journey& j) { j.backend.type("a\r").type("t\r"); }

TEST(Draw, ShowsItsFrameAndToolStripOverTheApplicationsWindow) {
  Journey j;
  OpenDraw(j);
  EXPECT_EQ(j.run(), std::nullopt);
  EXPECT_SCREEN(j.screen(), "draw-app");
}

TEST(Draw, FOpensTheFileMenuOverTheDrawWindowAndComesBackToIt) {
  Journey j;
  j.backend.keepFrames();
  ScreenState menu;
  OpenDraw(j);
  j.backend.type("f\r").check([&](const ScreenState& s) { menu = s; }).type("q\r");
  // The menu returns to Draw, Draw to the Applications window, that to the
  // first desktop, which has no further rule for "a": the program ends.
  EXPECT_EQ(j.run(), 0);
  EXPECT_SCREEN(menu, "draw-file-menu");
  EXPECT_EQ(j.backend.frames().back().mode, DisplayMode::kStartUp);
}

using testing::CommandCase;

class DrawRules : public ::testing::TestWithParam<CommandCase> {};

TEST_P(DrawRules, BLeadsToAFreshDesktopAndOtherLettersReturn) {
  Journey j;
  OpenDraw(j);
  j.backend.type(GetParam().command).type("\r");
  if (GetParam().desktop) {
    EXPECT_EQ(j.run(), std::nullopt);
    EXPECT_SCREEN(j.screen(), "desktop");
  } else {
    EXPECT_EQ(j.run(), 0);
  }
}

// "l" and "e" are the highlighted letters of File, yet only "f" opens it.
INSTANTIATE_TEST_SUITE_P(Commands, DrawRules,
                         ::testing::Values(CommandCase{"b", true}, CommandCase{"B", true}, CommandCase{"l", false},
                                           CommandCase{"e", false}, CommandCase{"", false}),
                         testing::CommandName);

TEST(Draw, UppercaseFOpensTheFileMenuToo) {
  Journey j;
  std::string item;
  OpenDraw(j);
  j.backend.type("F\r").check([&](const ScreenState& s) { item = RowText(s, 3, 5, 8); }).type("\r");
  EXPECT_EQ(j.run(), 0);
  EXPECT_EQ(item, "Find");
}

TEST(Type, ReadsOneLineThenAsksToSave) {
  Journey j;
  ScreenState typing;
  OpenType(j);
  j.backend.type("hel").check([&](const ScreenState& s) { typing = s; }).type("lo\r");
  EXPECT_EQ(j.run(), std::nullopt);
  // The line is echoed in yellow from column 5 of row 6, inside the frame.
  EXPECT_EQ(RowText(typing, 6, 3, 7), "? hel");
  EXPECT_EQ(typing.at(6, 5).fg, 14);
  EXPECT_EQ(typing.cursorRow, 6);
  EXPECT_EQ(typing.cursorCol, 8);
  EXPECT_SCREEN(j.screen(), "type-save-box");
}

TEST(Type, ALineWithACommaIsAskedAgainBeforeTheSaveBox) {
  Journey j;
  ScreenState again;
  OpenType(j);
  j.backend.type("a,b\r").check([&](const ScreenState& s) { again = s; }).type("ok\r");
  EXPECT_EQ(j.run(), std::nullopt);
  EXPECT_EQ(RowText(again, 8, 1, 15), "Redo from start");
  EXPECT_EQ(again.at(8, 1).fg, 14);
  EXPECT_EQ(RowText(again, 9, 1, 2), "? ");
  EXPECT_EQ(again.at(10, 3).fg, 8);  // no save box yet: still the work area
  EXPECT_SCREEN(j.screen(), "type-redo");
}

TEST(Type, AnEmptyLineIsAcceptedLikeAnyOther) {
  Journey j;
  OpenType(j);
  j.backend.type("\r");
  EXPECT_EQ(j.run(), std::nullopt);
  EXPECT_EQ(RowText(j.screen(), 11, 5, 17), "Save changes?");
  EXPECT_EQ(RowText(j.screen(), 6, 3, 5), "? " + std::string(1, '\xdb'));
}

class TypeRules : public ::testing::TestWithParam<CommandCase> {};

TEST_P(TypeRules, NoAndQuitLeadToAFreshDesktopYesMatchesNothing) {
  Journey j;
  j.backend.keepFrames();
  OpenType(j);
  j.backend.type("words\r").type(GetParam().command).type("\r");
  // Otherwise back to the Applications window and the first desktop.
  testing::ExpectFreshDesktopOrTheEnd(j, GetParam(), 10, 10, "SAVE?");
}

INSTANTIATE_TEST_SUITE_P(Commands, TypeRules,
                         ::testing::Values(CommandCase{"n", true}, CommandCase{"N", true}, CommandCase{"q", true},
                                           CommandCase{"Q", true}, CommandCase{"y", false}, CommandCase{"Y", false},
                                           CommandCase{"s", false}),
                         testing::CommandName);

TEST(Type, EOpensSaveAsAndTheChainUnwindsPastTypeAfterwards) {
  for (const char* e : {"e", "E"}) {
    Journey j;
    std::string title;
    OpenType(j);
    j.backend.type("words\r")
        .type(e)
        .type("\r")
        .check([&](const ScreenState& s) { title = RowText(s, 4, 24, 33); })
        .type("memo\r")
        .advanceMs(2000)
        .type("q\r");
    // The second desktop returns into Save as, Save as into Type, whose
    // other rules do not match "e", and on down to the end.
    EXPECT_EQ(j.run(), 0) << e;
    EXPECT_EQ(title, "Save as...") << e;
  }
}

}  // namespace
}  // namespace nuvo
