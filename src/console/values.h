// Clock, number and text services. Texts are byte strings of code page 437
// codes; no service changes its arguments.
#pragma once

#include <string>
#include <string_view>

#include "console/backend.h"

namespace nuvo {

class TextConsole;

constexpr std::size_t kMaxText = 32767;

// hh:mm:ss, rounded to the nearest second (24:00:00 in the day's last half second).
std::string TimeText(TextConsole& console);
std::string TimeTextAt(const WallClock& clock);
// mm-dd-yyyy.
std::string DateText(TextConsole& console);
std::string DateTextAt(const WallClock& clock);
// How long from `clock` until the time text or the date text can next read
// differently: the next half second, or midnight in the day's last half
// second. Never more than a second; never less than a microsecond.
Backend::Micros UntilReadingsChange(const WallClock& clock);

// The value of the number at the start of the text; 0 when there is none.
double NumberValue(std::string_view text);
// A blank or "-", then at most 7 (single) or 15 (double) significant digits.
std::string NumberText(float number);
std::string NumberTextDouble(double number);
// The double-precision number text and one blank, by the printing rules.
void PrintNumber(TextConsole& console, double number, bool lineEnd);

std::string TrimLeft(std::string_view text);
std::string LeftPart(std::string_view text, int count);
std::string RightPart(std::string_view text, int count);
std::string MidPart(std::string_view text, int start, int count);
std::string CharText(int code);
std::string Concat(std::string_view a, std::string_view b);

}  // namespace nuvo
