// What the clock reads: the time and date texts of a wall clock reading, and
// how long until either can read differently.
#pragma once

#include <string>

#include "console/backend.h"

namespace nuvo {

// hh:mm:ss, rounded to the nearest second (24:00:00 in the day's last half second).
std::string TimeTextAt(const WallClock& clock);
// mm-dd-yyyy.
std::string DateTextAt(const WallClock& clock);
// How long from `clock` until the time text or the date text can next read
// differently: the next half second, or midnight in the day's last half
// second. Never more than a second; never less than a microsecond.
Backend::Micros UntilReadingsChange(const WallClock& clock);

}  // namespace nuvo
