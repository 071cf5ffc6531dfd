// The clock's readings, and when they next change, from their worked examples.
#include "console/clock_readings.h"

#include <gtest/gtest.h>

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

}  // namespace
}  // namespace nuvo
