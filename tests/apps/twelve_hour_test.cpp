// The twelve-hour time text, from its worked examples.
#include <gtest/gtest.h>

#include "apps/apps.h"

namespace nuvo {
namespace {

// Checks TwelveHourText on whole strings, so the blank before the hour, the dropped seconds and
// the missing leading zero all count.
TEST(TwelveHourText, WorkedExamples) {
  struct Case {
    const char* time;
    const char* result;
  };
  // Hour 0 reads as 12 AM and hour 12 as 12 PM. Hour 24 gives 24 - 12 = 12 and stays PM.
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
