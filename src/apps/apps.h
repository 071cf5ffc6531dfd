// The twelve-hour time line, the Clock, Draw and Type, Solitaire and the
// exit confirmation. The applications other folders activate are declared
// with the other entry points in screens/screen_entry.h.
#pragma once

#include <string>
#include <string_view>

#include "console/text_console.h"
#include "screens/screen_entry.h"

namespace nuvo {

// " 1:45 PM" from "13:45:07": the hour without its leading zero, the
// minutes and the marker, with the number's leading blank kept.
std::string TwelveHourText(std::string_view timeText);
// The trimmed result, a blank and the seconds of a fresh reading, in colour 2.
void PrintTimeLine(TextConsole& c, std::string_view result, int row, int col);

// The full-width application frame: title bar at row `top`, the File strip
// below it and `workRows` rows of dark grey. The label File is marked as the
// item typing `fileLetter`, the letter of the File menu the screen opens.
void AppFrame(TextConsole& c, int top, std::string_view title, int lastLetterColour, int workRows, char fileLetter);

// The solitaire board with the cards dealt (SolitaireTable is the bare table
// before a deal), and its File menu.
void SolitaireDealt(TextConsole& c);
void SolitaireFileMenu(TextConsole& c);

}  // namespace nuvo
