// The value services as screens use them: the clock read through the
// console, and numbers printed by the console's print rules.
#pragma once

#include <string>

#include "console/text_console.h"

namespace nuvo {

// The time text (hh:mm:ss) and the date text (mm-dd-yyyy) of the console's clock now.
std::string TimeText(TextConsole& console);
std::string DateText(TextConsole& console);
// The double-precision number text and one blank, by the printing rules.
void PrintNumber(TextConsole& console, double number, bool lineEnd);

}  // namespace nuvo
