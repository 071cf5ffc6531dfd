#include "apps/apps.h"

namespace nuvo {

// Not built yet: returns at once.
void AppFrame(TextConsole&, int, std::string_view, int, int) {}
void DrawApp(TextConsole&) {}
void TypeApp(TextConsole&) {}

}  // namespace nuvo
