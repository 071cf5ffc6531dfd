// The start-up notice, the desktop and its drawing routines, the menu bar's
// drop-downs and the group windows.
#pragma once

#include "console/text_console.h"

namespace nuvo {

// Splash, then EndProgram when it returns.
void TopLevelSequence(TextConsole& c);

void Splash(TextConsole& c);
void MainDesktop(TextConsole& c);
void DrawDesktop(TextConsole& c);
void DrawGamesIcon(TextConsole& c);
void DrawMenuBar(TextConsole& c);
void DrawMainIcon(TextConsole& c);
void DrawApplicationsIcon(TextConsole& c);

void FileMenu(TextConsole& c);
void OptionsMenu(TextConsole& c);
void HelpMenu(TextConsole& c);

void MainWindow(TextConsole& c);
void ApplicationsWindow(TextConsole& c);
void GamesWindow(TextConsole& c);

}  // namespace nuvo
