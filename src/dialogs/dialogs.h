// The file dialogs, the information screens and the configuration screens.
#pragma once

#include "console/text_console.h"

namespace nuvo {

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
void SoundConfig(TextConsole& c);
void VideoConfig(TextConsole& c);
void VgaError(TextConsole& c);
// The notice after either sound choice: both choices get the same "OK!".
void SoundChosenNotice(TextConsole& c);

}  // namespace nuvo
