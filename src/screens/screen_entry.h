// The screens that screens of other folders activate: the desktop and its
// File menu, the applications, and the dialogs and windows the menus and
// the group windows open. Every screen folder includes this header for them
// and no other screen folder's header, so the desktop, the applications and
// the dialogs can activate one another while none of them depends on another.
#pragma once

#include "console/text_console.h"

namespace nuvo {

// The desktop (src/desktop).
void MainDesktop(TextConsole& c);
void FileMenu(TextConsole& c);

// The applications (src/apps).
void ShowArrivalTime(TextConsole& c);
void Clock(TextConsole& c);
void DrawApp(TextConsole& c);
void TypeApp(TextConsole& c);
void SolitaireTable(TextConsole& c);
void ExitConfirm(TextConsole& c);

// The dialogs, the information screens and the configuration screens (src/dialogs).
void FindDialog(TextConsole& c);
void DeleteDialog(TextConsole& c);
void RenameDialog(TextConsole& c);
void NewDirectoryDialog(TextConsole& c);
void ChangeDirectory(TextConsole& c);
void QuickLoadDialog(TextConsole& c);
void SaveAsDialog(TextConsole& c);
void AboutBox(TextConsole& c);
void HelpWelcome(TextConsole& c);
void UsingHelp(TextConsole& c);
void SetupWindow(TextConsole& c);
void DisplayWindow(TextConsole& c);
void FilesWindow(TextConsole& c);
void ConfigWindow(TextConsole& c);

}  // namespace nuvo
