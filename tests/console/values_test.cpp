// The clock, number and text services, from their worked examples.
#include "console/values.h"

#include <gtest/gtest.h>

#include "apps/apps.h"
#include "console/conditions.h"
#include "headless/headless_backend.h"
#include "console/text_console.h"
#include "support/screen_text.h"

namespace nuvo {
namespace {

WallClock At(int h, int m, int s, int hundredths) { return WallClock{2024, 5, 9, h, m, s, hundredths}; }

TEST(TimeText, RoundsToTheNearestSecond) {
  struct Case {
    WallClock clock;
    const char* text;
  };
  for (const Case& c : {Case{At(13, 45, 7, 49), "13:45:07"}, Case{At(13, 45, 7, 50), "13:45:08"},
                        Case{At(13, 59, 59, 60), "14:00:00"}, Case{At(23, 59, 59, 50), "24:00:00"},
                        Case{At(23, 59, 59, 49), "23:59:59"}, Case{At(9, 5, 0, 0), "09:05:00"},
                        Case{At(0, 0, 0, 0), "00:00:00"}}) {
    EXPECT_EQ(TimeTextAt(c.clock), c.text);
  }
}

// The readings change at the half second (the time text) and at midnight
// (the date, and the time text from 24:00:00 to 00:00:00); the wait until
// then ends at the instant.
TEST(UntilReadingsChange, NextHalfSecondOrMidnight) {
  struct Case {
    WallClock clock;
    int ms;
  };
  const Case cases[] = {{At(13, 45, 7, 0), 500},    {At(13, 45, 7, 49), 10},   {At(13, 45, 7, 50), 1000},
                        {At(13, 45, 7, 99), 510},   {At(23, 59, 59, 20), 300}, {At(23, 59, 59, 50), 500},
                        {At(23, 59, 59, 99), 10},   {At(0, 0, 0, 0), 500}};
  for (const Case& c : cases) {
    const auto wait = UntilReadingsChange(c.clock);
    EXPECT_EQ(wait.count(), c.ms * 1000) << TimeTextAt(c.clock) << " ." << c.clock.hundredths;
    WallClock after = c.clock;
    const int hundredths = c.clock.hundredths + c.ms / 10;
    after.hundredths = hundredths % 100;
    after.second += hundredths / 100;
    if (after.second == 60) after = At(0, 0, 0, after.hundredths);  // only the day's last second carries here
    EXPECT_TRUE(TimeTextAt(after) != TimeTextAt(c.clock) || DateTextAt(after) != DateTextAt(c.clock) ||
                after.hour == 0)
        << "nothing turned at " << TimeTextAt(after);
  }
  // Where the clock tells the microseconds, the wait ends on the instant too.
  WallClock late = At(13, 45, 7, 49);
  late.microseconds = 9'999;
  EXPECT_EQ(UntilReadingsChange(late).count(), 1);
}

TEST(DateText, MonthDayYear) {
  EXPECT_EQ(DateTextAt(WallClock{2024, 5, 9}), "05-09-2024");
  EXPECT_EQ(DateTextAt(WallClock{1999, 12, 25}), "12-25-1999");
}

TEST(NumberValue, ReadsTheLeadingNumber) {
  struct Case {
    const char* text;
    double value;
  };
  for (const Case& c : {Case{"13:45:07", 13}, Case{"09", 9}, Case{" 1:", 1}, Case{"2024", 2024}, Case{"07", 7},
                        Case{" 10", 10}, Case{"1 2", 12}, Case{"", 0}, Case{"abc", 0}, Case{"-5", -5},
                        Case{"+3.5x", 3.5}, Case{"1.5.2", 1.5}, Case{"2E3", 2000}, Case{"2d-1", 0.2},
                        Case{"7E", 7}, Case{"7Ex", 7}, Case{"&H1F", 31}, Case{"&O17", 15}, Case{".5", 0.5},
                        Case{"\t\r\n4", 4}}) {
    EXPECT_DOUBLE_EQ(NumberValue(c.text), c.value) << "[" << c.text << "]";
  }
  // Only the first 128 characters count.
  EXPECT_EQ(NumberValue(std::string(127, ' ') + "12"), 1);
}

TEST(NumberText, SignDigitsAndNotation) {
  struct Case {
    double number;
    const char* single;
    const char* dbl;
  };
  for (const Case& c : {Case{12, " 12", " 12"}, Case{-5, "-5", "-5"}, Case{0, " 0", " 0"},
                        Case{0.5, " .5", " .5"}, Case{2024, " 2024", " 2024"}, Case{1234567, " 1234567", " 1234567"},
                        Case{10'000'000, " 1E+07", " 10000000"}, Case{1.25, " 1.25", " 1.25"},
                        Case{1e15, " 1E+15", " 1D+15"}, Case{123456789012345, " 1.234568E+14", " 123456789012345"},
                        // Half up, also at an exact tie, carrying into a new digit.
                        Case{1234568.5, " 1234569", " 1234568.5"}, Case{9999999.5, " 1E+07", " 9999999.5"},
                        Case{0.25, " .25", " .25"}}) {
    EXPECT_EQ(NumberText(static_cast<float>(c.number)), c.single) << c.number;
    EXPECT_EQ(NumberTextDouble(c.number), c.dbl) << c.number;
  }
}

TEST(NumberText, ValuesBeyondRangeStillGiveANumberText) {
  EXPECT_EQ(NumberTextDouble(NumberValue("1E999")), " 1.79769313486232D+308");
  EXPECT_EQ(NumberTextDouble(-NumberValue("1E999")), "-1.79769313486232D+308");
}

TEST(TextServices, CutTrimAndJoin) {
  EXPECT_EQ(RightPart("13:45:07", 6), ":45:07");
  EXPECT_EQ(RightPart("13:45:07", 2), "07");
  EXPECT_EQ(RightPart("07", 9), "07");
  EXPECT_EQ(LeftPart(" 1:45:07 PM", 5), " 1:45");
  EXPECT_EQ(LeftPart("ab", 0), "");
  EXPECT_EQ(LeftPart("ab", 5), "ab");
  EXPECT_EQ(MidPart("05-09-2024", 1, 2), "05");
  EXPECT_EQ(MidPart("05-09-2024", 4, 2), "09");
  EXPECT_EQ(MidPart("05-09-2024", 7, 4), "2024");
  EXPECT_EQ(MidPart("05-09-2024", 11, 2), "");
  EXPECT_EQ(MidPart("05-09-2024", 9, 5), "24");
  EXPECT_EQ(TrimLeft(" 9:15 AM"), "9:15 AM");
  EXPECT_EQ(TrimLeft("   "), "");
  EXPECT_EQ(TrimLeft("\t x"), "\t x");
  EXPECT_EQ(CharText(1), std::string(1, '\x01'));
  EXPECT_EQ(CharText(0), std::string(1, '\0'));
  EXPECT_EQ(Concat("ab", "cd"), "abcd");
}

TEST(TextServices, OutOfRangeValuesAreIllegalFunctionCalls) {
  EXPECT_THROW(LeftPart("a", -1), FatalCondition);
  EXPECT_THROW(RightPart("a", -1), FatalCondition);
  EXPECT_THROW(MidPart("a", 0, 1), FatalCondition);
  EXPECT_THROW(MidPart("a", 1, -1), FatalCondition);
  EXPECT_THROW(CharText(256), FatalCondition);
  EXPECT_THROW(CharText(-1), FatalCondition);
  EXPECT_THROW(Concat(std::string(kMaxText, 'a'), "b"), FatalCondition);
  EXPECT_NO_THROW(Concat(std::string(kMaxText - 1, 'a'), "b"));
}

TEST(PrintNumber, PrintsTheNumberAndOneBlankByThePrintRules) {
  HeadlessBackend backend;
  TextConsole console(backend);
  console.SetDisplayMode(12);
  console.MoveCursor(7, 23);
  console.PrintText("05 ");
  PrintNumber(console, 9, false);
  PrintNumber(console, 2024, true);
  EXPECT_EQ(testing::RowText(console.state(), 7, 23, 35), "05  9  2024  ");
  EXPECT_EQ(console.state().cursorRow, 8);
  // The fit rule counts the trailing blank: " 12 " does not fit at column 78.
  console.MoveCursor(10, 78);
  PrintNumber(console, 12, false);
  EXPECT_EQ(testing::RowText(console.state(), 11, 1, 4), " 12 ");
}

TEST(TwelveHourText, WorkedExamples) {
  struct Case {
    const char* time;
    const char* result;
  };
  for (const Case& c : {Case{"00:05:09", " 12:05 AM"}, Case{"09:15:00", " 9:15 AM"}, Case{"10:30:00", " 10:30 AM"},
                        Case{"12:00:00", " 12:00 PM"}, Case{"13:45:07", " 1:45 PM"}, Case{"23:59:59", " 11:59 PM"},
                        Case{"00:30:00", " 12:30 AM"}, Case{"12:30:00", " 12:30 PM"}, Case{"09:59:00", " 9:59 AM"},
                        Case{"10:00:00", " 10:00 AM"}, Case{"21:59:00", " 9:59 PM"}, Case{"22:00:00", " 10:00 PM"},
                        Case{"24:00:00", " 12:00 PM"}}) {
    EXPECT_EQ(TwelveHourText(c.time), c.result) << c.time;
  }
}

}  // namespace
}  // namespace nuvo
