#include "desktop/desktop.h"
#include "screens/activation.h"
#include "screens/draw.h"

namespace nuvo {

void TopLevelSequence(TextConsole& c) {
  Activate(c, Splash);
  c.EndProgram();
}

void Splash(TextConsole& c) {
  c.ClearScreen();
  Draw(c, {
              Line(4, 25, 3, Blocks(36)),
              Lines(5, 13, 25, 3, BlocksThenShade(36)),
              Line(14, 26, 3, Shades(36)),
              Line(5, 34, 14, "Tolbarn Inc. Nuvo"),
              Line(7, 26, 14, "This was mostly made for Tolbarn"),
              Line(8, 26, 14, "Inc. members. But it may be used"),
              Line(9, 26, 14, "by everyone!"),
              Line(12, 35, 14, "Press any key!"),
          });
  c.Pause(0);
  Activate(c, MainDesktop);
}

}  // namespace nuvo
