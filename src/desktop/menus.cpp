#include "desktop/desktop.h"

namespace nuvo {

// Not built yet: returns at once.
void FileMenu(TextConsole&) {}
void OptionsMenu(TextConsole&) {}
void HelpMenu(TextConsole&) {}

}  // namespace nuvo
