#include "apps/apps.h"
#include "desktop/desktop.h"
#include "dialogs/dialogs.h"
#include "screens/activation.h"
#include "screens/draw.h"

namespace nuvo {
namespace {

// A drop-down box hangs from the menu bar at row 3: its first row has no
// shade cell, the rows below end in one, and a shade row runs one column
// right under the last row. Colour 8.
void DropDownBox(TextConsole& c, int left, int width, int lastRow) {
  Draw(c, {
              Line(3, left, 8, Blocks(width)),
              Lines(4, lastRow, left, 8, BlocksThenShade(width)),
              Line(lastRow + 1, left + 1, 8, Shades(width)),
          });
}

}  // namespace

void FileMenu(TextConsole& c) {
  DropDownBox(c, 3, 9, 7);
  Draw(c, {
              Line(3, 6, 7, "ind"),
              Line(3, 5, 14, "F"),
              Line(4, 6, 7, "ename"),
              Line(4, 5, 14, "R"),
              Line(5, 6, 7, "ew"),
              Line(5, 5, 14, "N"),
              Line(6, 6, 7, "elete"),
              Line(6, 5, 14, "D"),
              Line(7, 5, 7, "E"),
              Line(7, 6, 14, "x"),
              Line(7, 7, 7, "it"),
          });
  // The prompt is white: the colour is set after the move to the prompt.
  c.MoveCursor(2, 68);
  c.SetColour(15);
  const std::string command = CommandPrompt(c);
  RunRules(c, command,
           {
               {'x', ExitConfirm},
               {'f', FindDialog},
               {'r', RenameDialog},
               {'n', NewDirectoryDialog},
               {'d', DeleteDialog},
           });
}

void OptionsMenu(TextConsole& c) {
  DropDownBox(c, 10, 15, 7);
  Draw(c, {
              Line(3, 12, 7, "Re"),
              Line(3, 14, 14, "l"),
              Line(3, 15, 7, "oad"),
              Line(4, 12, 14, "C"),
              Line(4, 13, 7, "hange.."),
              Line(5, 12, 7, "Quick"),
              Line(5, 17, 7, "loa"),
              Line(5, 20, 14, "d"),
              Line(6, 12, 7, "Con"),
              Line(6, 15, 14, "f"),
              Line(6, 16, 7, "ig"),
          });
  const std::string command = CommandPrompt(c);
  RunRules(c, command,
           {
               {'l', MainDesktop},
               {'c', ChangeDirectory},
               {'d', QuickLoadDialog},
               {'f', ConfigWindow},
           });
}

void HelpMenu(TextConsole& c) {
  DropDownBox(c, 20, 15, 5);
  Draw(c, {
              Line(3, 22, 7, "He"),
              Line(3, 24, 14, "l"),
              Line(3, 25, 7, "p"),
              Line(4, 23, 7, "sing Help"),
              Line(4, 22, 14, "U"),
              Line(5, 22, 7, "A"),
              Line(5, 23, 14, "b"),
              Line(5, 24, 7, "out"),
          });
  const std::string command = CommandPrompt(c);
  RunRules(c, command,
           {
               {'l', HelpWelcome},
               {'u', UsingHelp},
               {'b', AboutBox},
           });
}

}  // namespace nuvo
