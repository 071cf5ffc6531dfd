// The tour of the output figures: the program run in process through a
// fixed walk of its screens, and the picture it shows at each step. The
// bench measures each step's bytes against ncurses; the byte budget test
// holds them to committed figures.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "console/screen_state.h"

namespace nuvo::tour {

using Frames = std::vector<std::pair<std::string, ScreenState>>;

// Each step's name and the picture the program shows when it waits next.
Frames RecordTour();

}  // namespace nuvo::tour
