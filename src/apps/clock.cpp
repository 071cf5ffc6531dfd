#include "apps/apps.h"
#include "console/values.h"
#include "screens/activation.h"
#include "screens/console_values.h"
#include "screens/draw.h"
#include "screens/screen_entry.h"

namespace nuvo {
namespace {

constexpr const char* kMonthTexts[] = {"01 ", "02 ", "03 ", "04 ", "05 ", "06 ",
                                       "07 ", "08 ", "09 ", "10 ", "11 ", "12 "};

constexpr int kTimeRow = 5;
constexpr int kTimeCol = 23;

constexpr int kHintRow = 9;
constexpr int kHintCol = 19;
constexpr std::string_view kHint = "Hold ALT press 1 then B to go back";

// The standard window with one more print of the last body row, without its
// shade cell, before the body rows.
void DrawClockFrame(TextConsole& c) {
  Draw(c, {
              Line(3, 18, kGreen, Blocks(36)),
              Line(3, 28, kYellow, "Clock"),
              Line(10, 18, kDarkGrey, Blocks(36)),
              Lines(4, 10, 18, kDarkGrey, BlocksThenShade(36)),
              Line(11, 19, kDarkGrey, Shades(36)),
          });
}

// One redraw of the time, the date and the hint. `shownLength` is how many
// cells the time line took on the pass before (0 before the first pass);
// returns how many it takes now. When the line got shorter (hour 12 to
// hour 1), the cells it no longer covers show the window body again.
std::size_t ClockPass(TextConsole& c, std::size_t shownLength) {
  const std::string result = TwelveHourText(TimeText(c));
  Draw(c, Line(4, 27, kInEffect, "Time:"));
  PrintTimeLine(c, result, kTimeRow, kTimeCol);
  const std::size_t length = TrimLeft(result).size() + 3;  // a blank and the seconds
  if (length < shownLength) {
    Draw(c, Stay(kTimeRow, kTimeCol + static_cast<int>(length), kDarkGrey,
                 Blocks(static_cast<int>(shownLength - length))));
    c.SetColour(kGreen);
  }

  const std::string date = DateText(c);
  const double month = NumberValue(MidPart(date, 1, 2));
  const double day = NumberValue(MidPart(date, 4, 2));
  const double year = NumberValue(MidPart(date, 7, 4));
  Draw(c, {
              Line(6, 21, kGreen, " Present Date:"),
              Stay(7, 23, kGreen, kMonthTexts[static_cast<int>(month) - 1]),
          });
  PrintNumber(c, day, false);
  PrintNumber(c, year, true);
  Draw(c, Line(kHintRow, kHintCol, kYellow, std::string(kHint)));
  return length;
}

}  // namespace

void Clock(TextConsole& c) {
  DrawClockFrame(c);
  // One key a pass; only the character with code 1 ends the loop, every
  // other key is dropped. PollKey paces the loop itself. A press on the
  // hint types what it says: the character with code 1 while the clock
  // runs, then "b" at the prompt.
  std::size_t shownLength = 0;
  c.offerItems({WordItem(kHintRow, kHintCol, kHint, '\x01')});
  while (c.PollKey() != CharText(1)) shownLength = ClockPass(c, shownLength);
  c.offerItems({});
  MarkWord(c, kHintRow, kHintCol, kHint, 'b');
  PromptAndRunRules(c, {{'b', MainDesktop}});
}

}  // namespace nuvo
