#include <algorithm>

#include "desktop/desktop.h"
#include "screens/activation.h"
#include "screens/draw.h"
#include "screens/screen_entry.h"

namespace nuvo {
namespace {

// A desktop icon: a light cyan top over two white rows with a shade cell, a
// shade row, and under it the label, grey with its first letter in white.
// The picture and its label are one item, typing the label's first letter.
void DrawIcon(TextConsole& c, int col, int labelCol, std::string_view label) {
  Draw(c, {
              Line(15, col, kLightCyan, Blocks(7)),
              Lines(16, 17, col, kWhite, BlocksThenShade(7)),
              Line(18, col + 1, kWhite, Shades(7)),
              Line(19, labelCol + 1, kLightGrey, std::string(label.substr(1))),
              Line(19, labelCol, kWhite, std::string(label.substr(0, 1))),
          });
  const int labelEnd = labelCol + static_cast<int>(label.size()) - 1;
  MarkBlock(c, 15, 19, std::min(col, labelCol), std::max(col + 7, labelEnd), label, label[0]);
}

}  // namespace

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
  // The fourth and the seventh rule both open Games: "g" there, once left,
  // opens it a second time. Intended; the tests pin it.
  PromptAndRunRules(c, {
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

void DrawGamesIcon(TextConsole& c) { DrawIcon(c, 3, 4, "Games"); }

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
  MarkWord(c, 2, 2, "File", 'f');
  MarkWord(c, 2, 9, "Options", 'i');
  MarkWord(c, 2, 19, "Help", 'p');
}

void DrawMainIcon(TextConsole& c) { DrawIcon(c, 25, 26, "Main"); }

void DrawApplicationsIcon(TextConsole& c) { DrawIcon(c, 40, 37, "Applications"); }

}  // namespace nuvo
