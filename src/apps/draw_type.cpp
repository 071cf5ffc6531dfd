#include "apps/apps.h"
#include "desktop/desktop.h"
#include "dialogs/dialogs.h"
#include "screens/activation.h"
#include "screens/draw.h"

namespace nuvo {

void AppFrame(TextConsole& c, int top, std::string_view title, int lastLetterColour, int workRows) {
  Draw(c, {
              Line(top, 1, 2, Blocks(80)),
              Line(top, 30, 14, std::string(title)),
              Line(top + 1, 1, 15, Blocks(80)),
              Line(top + 1, 3, 7, "Fi"),
              Line(top + 1, 5, 15, "l"),
              Line(top + 1, 6, lastLetterColour, "e"),
              Line(top + 2, 1, 8, Blocks(80)),
              // Each full row's line end leaves the cursor on the next row.
              LinesAtCursor(workRows - 1, 8, Blocks(80)),
          });
}

void DrawApp(TextConsole& c) {
  AppFrame(c, 3, "Draw", 15, 13);
  Draw(c, Lines(5, 17, 1, 6, Blocks(11)));  // the tool strip
  c.SetColour(15);
  const std::string command = CommandPrompt(c);
  RunRules(c, command, {{'b', MainDesktop}, {'f', FileMenu}});
}

void TypeApp(TextConsole& c) {
  AppFrame(c, 4, "Type", 15, 13);
  c.MoveCursor(6, 3);
  c.SetColour(14);
  c.ReadLine("");  // the typed line is read and dropped
  Draw(c, {
              Line(10, 3, 2, Blocks(40)),
              Line(10, 10, 14, "SAVE?"),
              Lines(11, 13, 3, 7, BlocksThenShade(40)),
              Line(14, 4, 7, Shades(40)),
              Line(11, 5, 14, "Save changes?"),
              Line(12, 5, 7, "Y"),
              Line(12, 6, 14, "e"),
              Line(12, 7, 7, "s"),
              Line(12, 12, 7, "o"),
              Line(12, 11, 14, "N"),
              Line(12, 16, 14, "Q"),
              Line(12, 17, 7, "uit"),
          });
  const std::string command = CommandPrompt(c);
  RunRules(c, command, {{'e', SaveAsDialog}, {'n', MainDesktop}, {'q', MainDesktop}});
}

}  // namespace nuvo
