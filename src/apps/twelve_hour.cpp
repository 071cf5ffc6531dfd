/*
 * Turns a 24-hour time text into twelve-hour text and prints it at a given cell, with the seconds
 * read separately at printing.
 */
#include "apps/apps.h"
#include "console/values.h"
#include "screens/console_values.h"
#include "screens/draw.h"
#include "screens/screen_entry.h"

namespace nuvo {

std::string TwelveHourText(std::string_view timeText) {
  auto hour = static_cast<float>(NumberValue(timeText));
  // Must be settled before the hour is reduced: 13 becomes 1 below and would then count as
  // morning.
  const std::string marker = hour < 12 ? " AM" : " PM";
  if (hour > 12) hour -= 12;
  if (hour == 0) hour = 12;
  const std::string longText = Concat(Concat(NumberText(hour), RightPart(timeText, 6)), marker);
  std::string result = Concat(LeftPart(longText, 5), marker);
  // With the number's leading blank, " 1:45" fills five characters but " 10:45" needs six, so
  // hours 10 to 12 keep one more.
  if (NumberValue(LeftPart(longText, 3)) >= 10) result = Concat(LeftPart(longText, 6), marker);
  return result;
}

void PrintTimeLine(TextConsole& c, std::string_view result, int row, int col) {
  c.SetColour(kGreen);
  c.MoveCursor(row, col);
  c.PrintText(TrimLeft(result));
  c.PrintText(" ");
  c.PrintLine(RightPart(TimeText(c), 2));
}

void ShowArrivalTime(TextConsole& c) {
  const std::string result = TwelveHourText(TimeText(c));
  Draw(c, Line(26, 64, kInEffect, "Time came here:"));
  PrintTimeLine(c, result, 27, 66);
}

}  // namespace nuvo
