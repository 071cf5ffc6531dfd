// The Clock: its frame, the refresh loop and how it ends, the mended time
// row at the change from hour 12 to hour 1, the date line, and its rule.
#include <cstdio>

#include <gtest/gtest.h>

#include "console/clock_readings.h"
#include "support/journey.h"
#include "support/screen_text.h"

namespace nuvo {
namespace {

using testing::Journey;
using testing::RowText;

const std::string kBlock(1, '\xdb');
constexpr Key kCodeOne = Key::Char(1);

// From the first desktop through the Applications window into the clock.
void OpenClock(Journey& j) { j.backend.type("a\r").type("c\r"); }

TEST(Clock, RedrawsTheTimeAndDateInsideItsWindowUntilCodeOne) {
  Journey j;
  ScreenState running;
  OpenClock(j);
  j.backend.advanceMs(1200).check([&](const ScreenState& s) { running = s; }).press(kCodeOne);
  EXPECT_EQ(j.run(), std::nullopt);  // waiting at the clock's prompt
  EXPECT_SCREEN(running, "clock-running");
  EXPECT_FALSE(running.cursorVisible);
}

// The loop rests between changes of the time text, and the seconds turn at
// the half second, not later.
TEST(Clock, TheSecondsTurnAtTheHalfSecond) {
  Journey j;
  std::string justBefore, atHalf, later;
  OpenClock(j);
  j.backend.advanceMs(490)
      .check([&](const ScreenState& s) { justBefore = RowText(s, 5, 23, 32); })
      .advanceMs(10)
      .check([&](const ScreenState& s) { atHalf = RowText(s, 5, 23, 32); })
      .advanceMs(990)
      .check([&](const ScreenState& s) { later = RowText(s, 5, 23, 32); })
      .press(kCodeOne);
  EXPECT_EQ(j.run(), std::nullopt);
  EXPECT_EQ(justBefore, "1:45 PM 07");
  EXPECT_EQ(atHalf, "1:45 PM 08");
  EXPECT_EQ(later, "1:45 PM 08");
}

TEST(Clock, KeysTypedWhileItRunsAreLost) {
  Journey j;
  OpenClock(j);
  j.backend.type("b\r").press(kCodeOne);
  EXPECT_EQ(j.run(), std::nullopt);
  // Neither the b nor the Enter reached the prompt: it waits, empty.
  EXPECT_SCREEN(j.screen(), "clock-prompt");
  EXPECT_TRUE(j.screen().cursorVisible);
}

TEST(Clock, ACodeOneKeyAlreadyWaitingEndsTheLoopAtItsFirstPoll) {
  Journey j;
  OpenClock(j);
  j.backend.typeAhead("\x01");
  EXPECT_EQ(j.run(), std::nullopt);
  EXPECT_SCREEN(j.screen(), "clock-first-poll");
}

// One key is taken per pass: the keys waiting before the code-1 key decide
// how many passes run, and so the colours of "Time:" and "Command:".
struct TypeAheadCase {
  const char* keys;
  bool timeDrawn;
  int timeLabelColour;
  int promptColour;
};

void PrintTo(const TypeAheadCase& c, std::ostream* os) {
  *os << ::testing::PrintToString(std::string(c.keys));
}

class ClockTypeAhead : public ::testing::TestWithParam<TypeAheadCase> {};

TEST_P(ClockTypeAhead, EachPassTakesOneKey) {
  const TypeAheadCase& c = GetParam();
  Journey j;
  OpenClock(j);
  j.backend.typeAhead(c.keys);
  EXPECT_EQ(j.run(), std::nullopt);
  const ScreenState& s = j.screen();
  EXPECT_EQ(RowText(s, 4, 27, 31) == "Time:", c.timeDrawn);
  if (c.timeDrawn) {
    EXPECT_EQ(s.at(4, 27).fg, c.timeLabelColour);
  }
  EXPECT_EQ(RowText(s, 2, 68, 77), "Command:? ");
  EXPECT_EQ(s.at(2, 68).fg, c.promptColour);
  EXPECT_EQ(s.at(2, 76).fg, c.promptColour);
}

INSTANTIATE_TEST_SUITE_P(Keys, ClockTypeAhead,
                         ::testing::Values(TypeAheadCase{"\x01", false, 0, 8},
                                           TypeAheadCase{"x\x01", true, 8, 14},
                                           TypeAheadCase{"b\r\x01", true, 14, 14}),
                         [](const auto& i) { return testing::BytesName(i.param.keys); });

TEST(Clock, ExtendedKeysAreDroppedLikeAnyOther) {
  Journey j;
  OpenClock(j);
  j.backend.extended(scan::kUp).extended(scan::kF1).press(kCodeOne);
  EXPECT_EQ(j.run(), std::nullopt);
  EXPECT_EQ(RowText(j.screen(), 2, 68, 77), "Command:? ");
  EXPECT_EQ(j.screen().at(2, 68).fg, 14);
}

TEST(Clock, TheCellTheLongerTimeLineLeavesShowsTheWindowAgain) {
  Journey j;
  j.backend.setClock(WallClock{2024, 5, 9, 12, 59, 59, 0});
  std::string before;
  ScreenState after;
  OpenClock(j);
  j.backend.advanceMs(300)
      .check([&](const ScreenState& s) { before = RowText(s, 5, 23, 34); })
      .advanceMs(1000)
      .check([&](const ScreenState& s) { after = s; })
      .advanceMs(1000)
      .press(kCodeOne);
  EXPECT_EQ(j.run(), std::nullopt);
  EXPECT_EQ(before, "12:59 PM 59" + kBlock);
  EXPECT_SCREEN(after, "clock-one-pm");
  // Later passes keep the row clean, and the colours of the pass are kept:
  // the hint and the prompt are yellow, the seconds green.
  EXPECT_EQ(RowText(j.screen(), 5, 23, 34), "1:00 PM 01" + kBlock + kBlock);
  EXPECT_EQ(j.screen().at(5, 33).fg, 8);
  EXPECT_EQ(j.screen().at(5, 32).fg, 2);
  EXPECT_EQ(j.screen().at(6, 22).fg, 2);
  EXPECT_EQ(j.screen().at(2, 68).fg, 14);
}

TEST(Clock, ALongerTimeLineSimplyCoversTheShorterOne) {
  // 9:59:59 AM to 10:00:00 AM: one cell longer, nothing to mend.
  Journey j;
  j.backend.setClock(WallClock{2024, 5, 9, 9, 59, 59, 0});
  std::string before, after;
  OpenClock(j);
  j.backend.advanceMs(300)
      .check([&](const ScreenState& s) { before = RowText(s, 5, 23, 34); })
      .advanceMs(1000)
      .check([&](const ScreenState& s) { after = RowText(s, 5, 23, 34); })
      .press(kCodeOne);
  EXPECT_EQ(j.run(), std::nullopt);
  EXPECT_EQ(before, "9:59 AM 59" + kBlock + kBlock);
  EXPECT_EQ(after, "10:00 AM 00" + kBlock);
}

struct DateCase {
  WallClock clock;
  std::string line;  // row 7 from column 23, one window cell after the date
};

std::string DateName(const WallClock& clock) {
  char name[32];
  std::snprintf(name, sizeof name, "%04d_%02d_%02d", clock.year, clock.month, clock.day);
  return name;
}

void PrintTo(const DateCase& c, std::ostream* os) { *os << DateTextAt(c.clock) << ", " << ::testing::PrintToString(c.line); }

class ClockDate : public ::testing::TestWithParam<DateCase> {};

TEST_P(ClockDate, MonthKeepsItsZeroDayAndYearPrintAsNumbers) {
  const DateCase& c = GetParam();
  Journey j;
  j.backend.setClock(c.clock);
  std::string line;
  int dayColour = 0;
  OpenClock(j);
  j.backend.advanceMs(100)
      .check([&](const ScreenState& s) {
        line = RowText(s, 7, 23, 23 + static_cast<int>(c.line.size()) - 1);
        dayColour = s.at(7, 27).fg;
      })
      .press(kCodeOne);
  EXPECT_EQ(j.run(), std::nullopt);
  EXPECT_EQ(line, c.line);
  EXPECT_EQ(dayColour, 2);
}

INSTANTIATE_TEST_SUITE_P(
    Days, ClockDate,
    ::testing::Values(DateCase{WallClock{2024, 5, 9, 13, 45, 7, 0}, "05  9  2024 " + kBlock},
                      DateCase{WallClock{2024, 12, 25, 8, 0, 0, 0}, "12  25  2024 " + kBlock},
                      DateCase{WallClock{1999, 1, 1, 0, 0, 0, 0}, "01  1  1999 " + kBlock}),
    [](const auto& i) { return DateName(i.param.clock); });

TEST(Clock, TheTimeRowFollowsTheClockAcrossMidnight) {
  Journey j;
  j.backend.setClock(WallClock{2024, 12, 31, 23, 59, 59, 0});
  std::string time, date;
  OpenClock(j);
  j.backend.advanceMs(1300)
      .check([&](const ScreenState& s) {
        time = RowText(s, 5, 23, 34);
        date = RowText(s, 7, 23, 36);
      })
      .press(kCodeOne);
  EXPECT_EQ(j.run(), std::nullopt);
  EXPECT_EQ(time, "12:00 AM 00" + kBlock);
  // The shorter date line leaves the blank it printed last time; it looks
  // the same as its own trailing blank.
  EXPECT_EQ(date, "01  1  2025  " + kBlock);
}

class ClockRules : public ::testing::TestWithParam<testing::CommandCase> {};

TEST_P(ClockRules, OnlyBLeadsBackToTheDesktop) {
  Journey j;
  j.backend.keepFrames();
  OpenClock(j);
  j.backend.press(kCodeOne).type(GetParam().command).type("\r");
  // Otherwise back through the Applications window and the first desktop.
  testing::ExpectFreshDesktopOrTheEnd(j, GetParam(), 3, 28, "Clock");
}

INSTANTIATE_TEST_SUITE_P(Commands, ClockRules,
                         ::testing::Values(testing::CommandCase{"b", true}, testing::CommandCase{"B", true},
                                           testing::CommandCase{"x", false}, testing::CommandCase{"", false},
                                           testing::CommandCase{"bb", false}),
                         testing::CommandName);

}  // namespace
}  // namespace nuvo
