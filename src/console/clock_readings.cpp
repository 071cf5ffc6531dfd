/*
 * Turns a wall clock reading into display texts and tells a caller how long those texts stay
 * valid. The time rounds at the half second while the date does not, so the wait must look for
 * both turning points.
 */
#include "console/clock_readings.h"

#include <cstdio>

namespace nuvo {
namespace {

std::string TwoDigits(int value) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "%02d", value);
  return buf;
}

}  // namespace

std::string TimeTextAt(const WallClock& clock) {
  // Rounding on a total in seconds lets the carry run through minutes and hours: 10:59:59.50 gives
  // 39600, shown as 11:00:00.
  int seconds = clock.hour * 3600 + clock.minute * 60 + clock.second;
  if (clock.hundredths >= 50) ++seconds;  // 23:59:59.50 becomes 24:00:00
  return TwoDigits(seconds / 3600) + ":" + TwoDigits(seconds / 60 % 60) + ":" + TwoDigits(seconds % 60);
}

std::string DateTextAt(const WallClock& clock) {
  char year[16];
  std::snprintf(year, sizeof year, "%04d", clock.year % 10000);
  return TwoDigits(clock.month) + "-" + TwoDigits(clock.day) + "-" + year;
}

Backend::Micros UntilReadingsChange(const WallClock& clock) {
  constexpr int kHalf = 50, kWhole = 100;
  const bool lastSecondOfDay = clock.hour == 23 && clock.minute == 59 && clock.second == 59;
  int hundredths = kHalf - clock.hundredths;  // the time text turns at the half second
  // Past the half second the next turn is 150 hundredths from the second's start: 70 leaves 80, or
  // 800,000 microseconds. In the day's last second midnight comes first, at 100, leaving 30.
  if (clock.hundredths >= kHalf) hundredths = (lastSecondOfDay ? kWhole : kWhole + kHalf) - clock.hundredths;
  return Backend::Micros{static_cast<std::int64_t>(hundredths) * 10'000 - clock.microseconds};
}

}  // namespace nuvo
