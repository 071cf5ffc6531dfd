#include "dialogs/dialogs.h"

namespace nuvo {

// Not built yet: returns at once.
void ConfigWindow(TextConsole&) {}
void SoundConfig(TextConsole&) {}
void VideoConfig(TextConsole&) {}
void VgaError(TextConsole&) {}
void OkNoticeA(TextConsole&) {}
void OkNoticeB(TextConsole&) {}

}  // namespace nuvo
