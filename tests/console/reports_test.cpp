// The break report and the fatal report: text, place and exit status.
#include <gtest/gtest.h>

#include <functional>

#include "support/journey.h"
#include "support/screen_text.h"

namespace nuvo {
namespace {

using testing::Journey;
using testing::RowText;

TEST(BreakReport, CtrlCAtTheFirstPromptReportsAtColumn78) {
  Journey j;
  ScreenState shown;
  // The script steps run in order, so the check copies the screen before the 300 ms wait and
  // before the k that ends the report. The prompt leaves the cursor at column 78, which is why the
  // seven characters of *Break* split into three on row 2 (columns 78 to 80) and four on row 3.
  j.backend.type("\x03").check([&](const ScreenState& s) { shown = s; }).advanceMs(300).type("k");
  EXPECT_EQ(j.run(), 0);
  EXPECT_EQ(RowText(shown, 2, 76, 80), "? *Br");
  EXPECT_EQ(RowText(shown, 3, 1, 4), "eak*");
  EXPECT_EQ(RowText(shown, 4, 1, 31), "Hit any key to return to system");
  EXPECT_EQ(j.screen().mode, DisplayMode::kStartUp);
}

TEST(BreakReport, KeysTypedBeforeTheReportDoNotEndIt) {
  Journey j;
  j.backend.type("ab\x03xyz");  // x, y and z arrive during the short delay
  // The x, y and z are swallowed, so the script ends with the report still waiting and the run has
  // no exit status.
  EXPECT_EQ(j.run(), std::nullopt);
  Journey k;
  // Once 300 ms have passed, a modifier alone is enough to end the report.
  k.backend.type("ab\x03").advanceMs(300).modifier();
  EXPECT_EQ(k.run(), 0);
}

TEST(BreakReport, CtrlBreakTakesEffectAtTheNextWaitingPrompt) {
  Journey j;
  ScreenState shown;
  j.backend.modifier().ctrlBreak().check([&](const ScreenState& s) { shown = s; }).advanceMs(300).type("k");
  EXPECT_EQ(j.run(), 0);
  EXPECT_EQ(RowText(shown, 2, 76, 80), "? *Br");
}

TEST(BreakReport, CtrlBreakDuringTheSplashWaitsForThePrompt) {
  Journey j;
  ScreenState shown;
  j.backend.ctrlBreak().check([&](const ScreenState& s) { shown = s; }).advanceMs(300).type("k");
  EXPECT_EQ(j.run(), 0);
  // Mode 12 and the prompt text show that the break was held through the splash. Command: fills
  // columns 68 to 75, so the report again starts at column 78.
  EXPECT_EQ(shown.mode, DisplayMode::kMode12);
  EXPECT_EQ(RowText(shown, 2, 68, 80), "Command:? *Br");
}

// Leaving at once ends the run wherever it waits, with status 0 and no report.
TEST(QuitAtOnce, EndsAtAnyWaitWithNoReport) {
  struct Case {
    const char* name;
    std::function<void(HeadlessBackend&)> script;
  };
  const Case cases[] = {
      {"at the splash", [](HeadlessBackend& b) { b.quit(); }},
      {"at a prompt", [](HeadlessBackend& b) { b.type("ab").quit(); }},
      {"in the Clock", [](HeadlessBackend& b) { b.type("a\rc\r").advanceMs(1500).quit(); }},
      {"in a timed notice", [](HeadlessBackend& b) { b.type("f\rf\rx\r").quit(); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Journey j;
    c.script(j.backend);
    EXPECT_EQ(j.run(), 0);
    // Without this, a run that ended before reaching the quit step would also pass with status 0.
    EXPECT_TRUE(j.backend.scriptDone());
    // The row count comes from the final screen, because the cases can end in modes of different
    // height.
    for (int row = 1; row <= j.screen().rows; ++row) {
      EXPECT_EQ(RowText(j.screen(), row, 1, 80).find("Break"), std::string::npos) << row;
      EXPECT_EQ(RowText(j.screen(), row, 1, 80).find("Hit any key"), std::string::npos) << row;
    }
  }
}

TEST(FatalReport, ModeTwelveRefusedReportsOnTheStartUpScreen) {
  Journey j;
  j.backend.refuseMode12();
  ScreenState shown;
  j.backend.modifier().check([&](const ScreenState& s) { shown = s; }).advanceMs(300).type("k");
  // Status 255 sets a fatal end apart from the 0 of a break or a quit, even though a key ends both
  // reports.
  EXPECT_EQ(j.run(), 255);
  EXPECT_EQ(shown.mode, DisplayMode::kStartUp);
  EXPECT_EQ(RowText(shown, 1, 1, 80), std::string(80, ' '));
  EXPECT_EQ(RowText(shown, 2, 1, 62), "Illegal function call in module NUVO     at address 0D3C:0067 ");
  EXPECT_EQ(RowText(shown, 3, 1, 80), std::string(80, ' '));
  EXPECT_EQ(RowText(shown, 4, 1, 32), "Hit any key to return to system ");
  EXPECT_EQ(shown.at(2, 1).fg, 14);  // the colour the notice left in effect
}

}  // namespace
}  // namespace nuvo
