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
  // The fourth and the seventh rule both open Games: "g" there, once left,
  // opens it a second time. Intended; the tests pin it.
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
              LinesAtCursor(1, kCyan, Blocks(80)),
              LinesAtCursor(1, kWhite, Blocks(80)),
              LinesAtCursor(26, kLightGrey, Blocks(80)),
              Line(1, 30, kYellow, "Tolbarn Inc. Nuvo"),
          });
}

void DrawGamesIcon(TextConsole& c) {
  Draw(c, {
              Line(15, 3, kLightCyan, Blocks(7)),
              Lines(16, 17, 3, kWhite, BlocksThenShade(7)),
              Line(18, 4, kWhite, Shades(7)),
              Line(19, 5, kLightGrey, "ames"),
              Line(19, 4, kWhite, "G"),
          });
}

void DrawMenuBar(TextConsole& c) {
  Draw(c, {
              Line(2, 3, kLightGrey, "ile"),
              Line(2, 2, kWhite, "F"),
              Line(2, 9, kLightGrey, "Opt"),
              Line(2, 12, kWhite, "i"),
              Line(2, 13, kLightGrey, "ons"),
              Line(2, 19, kLightGrey, "Hel"),
              Line(2, 22, kWhite, "p"),
          });
}

void DrawMainIcon(TextConsole& c) {
  Draw(c, {
              Line(15, 25, kLightCyan, Blocks(7)),
              Lines(16, 17, 25, kWhite, BlocksThenShade(7)),
              Line(18, 26, kWhite, Shades(7)),
              Line(19, 27, kLightGrey, "ain"),
              Line(19, 26, kWhite, "M"),
          });
}

void DrawApplicationsIcon(TextConsole& c) {
  Draw(c, {
              Line(15, 40, kLightCyan, Blocks(7)),
              Lines(16, 17, 40, kWhite, BlocksThenShade(7)),
              Line(18, 41, kWhite, Shades(7)),
              Line(19, 38, kLightGrey, "pplications"),
              Line(19, 37, kWhite, "A"),
          });
}

}  // namespace nuvo
