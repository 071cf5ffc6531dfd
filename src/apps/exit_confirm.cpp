#include "apps/apps.h"

namespace nuvo {

// Not built yet: returns at once.
void ExitConfirm(TextConsole&) {}

}  // namespace nuvo
