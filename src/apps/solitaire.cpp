#include "apps/apps.h"

namespace nuvo {

// Not built yet: returns at once.
void SolitaireA(TextConsole&) {}
void SolitaireB(TextConsole&) {}
void SolitaireFileMenu(TextConsole&) {}

}  // namespace nuvo
