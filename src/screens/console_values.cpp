/*
 * Formats the console's own clock as time and date text, and prints numbers with one space after
 * the digits.
 */
#include "screens/console_values.h"

#include "console/clock_readings.h"
#include "console/values.h"

namespace nuvo {

std::string TimeText(TextConsole& console) { return TimeTextAt(console.clock()); }

std::string DateText(TextConsole& console) { return DateTextAt(console.clock()); }

void PrintNumber(TextConsole& console, double number, bool lineEnd) {
  console.Print(NumberTextDouble(number) + " ", lineEnd);
}

}  // namespace nuvo
