// The file dialogs, the information screens and the configuration screens.
// The ones the menus and the group windows open are declared with the other
// entry points in screens/screen_entry.h; here are those only this folder
// activates.
#pragma once

#include "console/text_console.h"
#include "screens/screen_entry.h"

namespace nuvo {

void SoundConfig(TextConsole& c);
void VideoConfig(TextConsole& c);
void VgaError(TextConsole& c);
// The notice after either sound choice: both choices get the same "OK!".
void SoundChosenNotice(TextConsole& c);

}  // namespace nuvo
