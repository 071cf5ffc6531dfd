#include "apps/apps.h"
#include "desktop/desktop.h"
#include "dialogs/dialogs.h"
#include "screens/activation.h"
#include "screens/draw.h"

namespace nuvo {
namespace {

// The box of the Main and Applications windows: a standard window whose
// first body row has no shade cell. Seven more body rows, then the shade row.
void GroupBox(TextConsole& c, int top, std::string_view title, int titleCol) {
  Draw(c, {
              Line(top, 15, 2, Blocks(36)),
              Line(top, titleCol, 14, std::string(title)),
              Line(top + 1, 15, 8, Blocks(36)),
              Lines(top + 2, top + 8, 15, 8, BlocksThenShade(36)),
              Line(top + 9, 16, 8, Shades(36)),
          });
}

}  // namespace

void MainWindow(TextConsole& c) {
  GroupBox(c, 12, "Main", 27);
  Draw(c, {
              Lines(15, 16, 17, 6, Blocks(5)),
              Line(17, 17, 7, "Fi"),
              Line(17, 19, 14, "l"),
              Line(17, 20, 7, "es"),
              Lines(15, 16, 25, 1, Blocks(5)),
              Line(17, 26, 7, "etup"),
              Line(17, 25, 14, "S"),
              Lines(15, 16, 34, 6, Blocks(5)),
              Line(17, 34, 7, "isplay"),
              Line(17, 33, 14, "D"),
          });
  c.SetColour(15);
  const std::string command = CommandPrompt(c);
  RunRules(c, command,
           {
               {'l', FilesWindow},
               {'s', SetupWindow},
               {'d', DisplayWindow},
           });
}

void ApplicationsWindow(TextConsole& c) {
  GroupBox(c, 9, "Applications", 23);
  Draw(c, {
              Lines(14, 15, 17, 6, Blocks(5)),
              Line(16, 17, 7, "Dr"),
              Line(16, 19, 14, "a"),
              Line(16, 20, 7, "w"),
              Lines(14, 15, 25, 1, Blocks(5)),
              Line(16, 26, 7, "ype"),
              Line(16, 25, 14, "T"),
              Lines(14, 15, 34, 6, Blocks(5)),
              Line(16, 35, 7, "lock"),
              Line(16, 34, 14, "C"),
          });
  c.SetColour(15);
  const std::string command = CommandPrompt(c);
  RunRules(c, command,
           {
               {'a', DrawApp},
               {'t', TypeApp},
               {'c', Clock},
           });
}

void GamesWindow(TextConsole& c) {
  Window(c, 10, 13, 36, 15, "Games", 17);
  Draw(c, {
              Line(15, 36, 14, "B to go back"),
              Lines(12, 13, 18, 4, Blocks(6)),
              Line(14, 17, 7, "S"),
              Line(14, 18, 14, "o"),
              Line(14, 19, 7, "litare"),
          });
  const std::string command = CommandPrompt(c);
  RunRules(c, command,
           {
               {'b', MainDesktop},
               {'o', SolitaireB},
           });
}

}  // namespace nuvo
