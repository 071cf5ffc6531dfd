/*
 * Shows the start-up notice, pauses, then activates the desktop; the program's end is requested
 * one level up, after the notice's activation.
 */
#include "desktop/desktop.h"
#include "screens/activation.h"
#include "screens/draw.h"
#include "screens/screen_entry.h"

namespace nuvo {

void TopLevelSequence(TextConsole& c) {
  Activate(c, Splash);
  c.EndProgram();
}

void Splash(TextConsole& c) {
  c.ClearScreen();
  // The box comes first because the texts overwrite its blocks: the longest lines, 32 characters,
  // cover columns 26 to 57 of 25 to 60.
  Draw(c, {
              Line(4, 25, kCyan, Blocks(36)),
              Lines(5, 13, 25, kCyan, BlocksThenShade(36)),
              Line(14, 26, kCyan, Shades(36)),
              Line(5, 34, kYellow, "Tolbarn Inc. Nuvo"),
              Line(7, 26, kYellow, "This was mostly made for Tolbarn"),
              Line(8, 26, kYellow, "Inc. members. But it may be used"),
              Line(9, 26, kYellow, "by everyone!"),
              Line(12, 35, kYellow, "Press any key!"),
          });
  c.Pause(0);
  Activate(c, MainDesktop);
}

}  // namespace nuvo
