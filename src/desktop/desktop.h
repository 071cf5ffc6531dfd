// The start-up notice, the desktop and its drawing routines, the menu bar's
// drop-downs and the group windows. The desktop and the File menu, which
// other folders activate, are declared with the other entry points in
// screens/screen_entry.h.
#pragma once

#include "console/text_console.h"
#include "screens/screen_entry.h"

namespace nuvo {

// Splash, then EndProgram when it returns.
void TopLevelSequence(TextConsole& c);

void Splash(TextConsole& c);
void DrawDesktop(TextConsole& c);
void DrawGamesIcon(TextConsole& c);
void DrawMenuBar(TextConsole& c);
void DrawMainIcon(TextConsole& c);
void DrawApplicationsIcon(TextConsole& c);

void OptionsMenu(TextConsole& c);
void HelpMenu(TextConsole& c);

void MainWindow(TextConsole& c);
void ApplicationsWindow(TextConsole& c);
void GamesWindow(TextConsole& c);

}  // namespace nuvo
