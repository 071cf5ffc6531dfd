#include "dialogs/dialogs.h"

namespace nuvo {

// Not built yet: returns at once.
void AboutBox(TextConsole&) {}
void HelpWelcome(TextConsole&) {}
void UsingHelp(TextConsole&) {}
void SetupWindow(TextConsole&) {}
void DisplayWindow(TextConsole&) {}
void FilesWindow(TextConsole&) {}

}  // namespace nuvo
