#include "desktop/desktop.h"

namespace nuvo {

// Not built yet: returns at once.
void MainWindow(TextConsole&) {}
void ApplicationsWindow(TextConsole&) {}
void GamesWindow(TextConsole&) {}

}  // namespace nuvo
