#include "apps/apps.h"
#include "desktop/desktop.h"
#include "dialogs/dialogs.h"
#include "screens/activation.h"
#include "screens/draw.h"

namespace nuvo {

void MainWindow(TextConsole& c) {
  Draw(c, {
              Line(12, 15, 2, Blocks(36)),
              Line(12, 27, 14, "Main"),
              Line(13, 15, 8, Blocks(36)),  // the first body row has no shade cell
              Lines(14, 20, 15, 8, BlocksThenShade(36)),
              Line(21, 16, 8, Shades(36)),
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
  Draw(c, {
              Line(9, 15, 2, Blocks(36)),
              Line(9, 23, 14, "Applications"),
              Line(10, 15, 8, Blocks(36)),  // the first body row has no shade cell
              Lines(11, 17, 15, 8, BlocksThenShade(36)),
              Line(18, 16, 8, Shades(36)),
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
