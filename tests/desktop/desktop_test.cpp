// The start: the start-up notice, the first desktop, and the ways the
// first command ends the program.
#include <gtest/gtest.h>

#include "screens/activation.h"
#include "support/journey.h"
#include "support/screen_text.h"

namespace nuvo {
namespace {

using testing::Journey;
using testing::RowText;

// The script holds no key, so it runs out while the program still waits; run() then gives no
// status instead of an exit code.
TEST(Splash, ShowsTheNoticeInTheStartUpModeAndWaits) {
  Journey j;
  ScreenState splash;
  j.backend.check([&](const ScreenState& s) { splash = s; });
  EXPECT_EQ(j.run(), std::nullopt);
  EXPECT_EQ(splash.mode, DisplayMode::kStartUp);
  EXPECT_EQ(splash.rows, 25);
  EXPECT_FALSE(splash.cursorVisible);
  EXPECT_SCREEN(splash, "splash");
}

// A modifier ends the wait without leaving a character, so the Enter that follows submits an empty
// command and the program ends with status 0.
TEST(Splash, ShiftAloneLeadsToAnEmptyPromptOnTheFullDesktop) {
  Journey j;
  ScreenState desktop;
  j.backend.modifier().check([&](const ScreenState& s) { desktop = s; }).type("\r");
  EXPECT_EQ(j.run(), 0);
  EXPECT_EQ(desktop.mode, DisplayMode::kMode12);
  EXPECT_TRUE(desktop.cursorVisible);
  EXPECT_EQ(desktop.colour, 2);
  EXPECT_SCREEN(desktop, "desktop");
}

TEST(Splash, TheKeyThatEndsTheWaitIsTheFirstTypedCharacter) {
  Journey j;
  ScreenState desktop;
  j.backend.type("q").check([&](const ScreenState& s) { desktop = s; }).type("\r");
  EXPECT_EQ(j.run(), 0);
  // The typed letter lands in column 78, after the question mark and blank. Column 79 still holds
  // the desktop's fill character, although the cursor stands there.
  EXPECT_EQ(RowText(desktop, 2, 76, 79), "? q" + std::string(1, '\xdb'));
  EXPECT_EQ(desktop.at(2, 78).fg, 2);
  EXPECT_EQ(desktop.cursorCol, 79);
}

TEST(Desktop, EnterAtTheFirstDesktopEndsTheProgramWithNothingDrawnInBetween) {
  Journey j;
  j.backend.keepFrames();
  j.backend.type("\r");
  EXPECT_EQ(j.run(), 0);
  // The splash, then the empty start-up screen: Enter was read at once.
  ASSERT_EQ(j.backend.frames().size(), 2u);
  EXPECT_EQ(j.backend.frames()[0].mode, DisplayMode::kStartUp);
  const ScreenState& end = j.backend.frames()[1];
  EXPECT_EQ(end.mode, DisplayMode::kStartUp);
  EXPECT_EQ(end.cursorRow, 1);
  EXPECT_EQ(end.cursorCol, 1);
  for (int row = 1; row <= end.rows; ++row) EXPECT_EQ(RowText(end, row), std::string(80, ' '));
}

// Here "q" is no quit command: it ends the program just as the other unmatched texts do. The first
// character also ends the splash, yet still counts as part of the command.
TEST(Desktop, UnmatchedCommandsUnwindAndEndTheProgram) {
  for (const char* command : {"q\r", "o\r", "h\r", "fi\r", "  z \r", "\"\"\r"}) {
    Journey j;
    j.backend.type(command);
    EXPECT_EQ(j.run(), 0) << command;
    EXPECT_EQ(j.screen().mode, DisplayMode::kStartUp) << command;
  }
}

// Frames are kept because a check sees only the picture at a wait, and this text could be drawn
// and overwritten between two waits.
TEST(Desktop, TheLoadingLineIsNeverShown) {
  Journey j;
  j.backend.keepFrames();
  j.backend.modifier().type("\r");
  EXPECT_EQ(j.run(), 0);
  for (const ScreenState& frame : j.backend.frames()) {
    EXPECT_NE(RowText(frame, 2, 23, 29), "LOADING");
  }
}

// The desktop is activated directly, without the splash, so each Enter answers one desktop prompt
// and lets that activation return. The 61 seconds pass after the first drawing: 1:45:07 becomes
// 1:46:08 for the second, while the first keeps its own time.
TEST(Desktop, EveryActivationShowsTheTimeOfItsOwnDrawing) {
  Journey j;
  std::string first, second;
  j.backend.check([&](const ScreenState& s) { first = RowText(s, 27, 66, 76); })
      .advanceMs(61'000)
      .type("\r")
      .check([&](const ScreenState& s) { second = RowText(s, 27, 66, 76); })
      .type("\r");
  const int status = RunWithReports(j.console, [&] {
    Activate(j.console, MainDesktop);
    Activate(j.console, MainDesktop);
  });
  EXPECT_EQ(status, 0);
  // The time takes ten characters, columns 66 to 75, so column 76 shows the desktop's fill.
  EXPECT_EQ(first, "1:45 PM 07" + std::string(1, '\xdb'));
  EXPECT_EQ(second, "1:46 PM 08" + std::string(1, '\xdb'));
}

// Hour 12 must stay 12 and still count as PM; subtracting 12 as for later hours would show 0. The
// modifier passes the splash without advancing the clock, so the seconds remain 59. With a
// two-digit hour the text fills all eleven columns, leaving no fill character at the end.
TEST(Desktop, TheNoonHourReadsTwelvePm) {
  Journey j;
  j.backend.setClock(WallClock{2024, 5, 9, 12, 59, 59, 40});
  std::string line;
  j.backend.modifier().check([&](const ScreenState& s) { line = RowText(s, 27, 66, 76); }).type("\r");
  EXPECT_EQ(j.run(), 0);
  EXPECT_EQ(line, "12:59 PM 59");
}

}  // namespace
}  // namespace nuvo
