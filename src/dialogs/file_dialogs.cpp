#include "dialogs/dialogs.h"

namespace nuvo {

// Not built yet: returns at once.
void FindDialog(TextConsole&) {}
void DeleteDialog(TextConsole&) {}
void RenameDialog(TextConsole&) {}
void NewDirectoryDialog(TextConsole&) {}
void ChangeDirectory(TextConsole&) {}
void QuickLoadDialog(TextConsole&) {}
void SaveAsDialog(TextConsole&) {}

}  // namespace nuvo
