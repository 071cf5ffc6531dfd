#include "apps/apps.h"
#include "desktop/desktop.h"
#include "screens/activation.h"
#include "screens/draw.h"

namespace nuvo {

void MainDesktop(TextConsole& c) {
  c.ClearScreen();
  c.PrintLine("");
  c.PrintLine(Blanks(22) + "LOADING TOLBARN INC. OS SYSTEM...");
  c.ClearScreen();
  c.SetDisplayMode(12);
  DrawDesktop(c);
  DrawGamesIcon(c);
  DrawMenuBar(c);
  DrawMainIcon(c);
  DrawApplicationsIcon(c);
  ShowArrivalTime(c);
  const std::string command = CommandPrompt(c);
  RunRules(c, command,
           {
               {'f', FileMenu},
               {'i', OptionsMenu},
               {'p', HelpMenu},
               {'g', GamesWindow},
               {'m', MainWindow},
               {'a', ApplicationsWindow},
               {'g', GamesWindow},
           });
}

void DrawDesktop(TextConsole& c) {
  Draw(c, {
              LinesAtCursor(1, 3, Blocks(80)),
              LinesAtCursor(1, 15, Blocks(80)),
              LinesAtCursor(26, 7, Blocks(80)),
              Line(1, 30, 14, "Tolbarn Inc. Nuvo"),
          });
}

void DrawGamesIcon(TextConsole& c) {
  Draw(c, {
              Line(15, 3, 11, Blocks(7)),
              Lines(16, 17, 3, 15, BlocksThenShade(7)),
              Line(18, 4, 15, Shades(7)),
              Line(19, 5, 7, "ames"),
              Line(19, 4, 15, "G"),
          });
}

void DrawMenuBar(TextConsole& c) {
  Draw(c, {
              Line(2, 3, 7, "ile"),
              Line(2, 2, 15, "F"),
              Line(2, 9, 7, "Opt"),
              Line(2, 12, 15, "i"),
              Line(2, 13, 7, "ons"),
              Line(2, 19, 7, "Hel"),
              Line(2, 22, 15, "p"),
          });
}

void DrawMainIcon(TextConsole& c) {
  Draw(c, {
              Line(15, 25, 11, Blocks(7)),
              Lines(16, 17, 25, 15, BlocksThenShade(7)),
              Line(18, 26, 15, Shades(7)),
              Line(19, 27, 7, "ain"),
              Line(19, 26, 15, "M"),
          });
}

void DrawApplicationsIcon(TextConsole& c) {
  Draw(c, {
              Line(15, 40, 11, Blocks(7)),
              Lines(16, 17, 40, 15, BlocksThenShade(7)),
              Line(18, 41, 15, Shades(7)),
              Line(19, 38, 7, "pplications"),
              Line(19, 37, 15, "A"),
          });
}

}  // namespace nuvo
