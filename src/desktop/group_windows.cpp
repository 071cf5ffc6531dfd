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
              Line(top, 15, kGreen, Blocks(36)),
              Line(top, titleCol, kYellow, std::string(title)),
              Line(top + 1, 15, kDarkGrey, Blocks(36)),
              Lines(top + 2, top + 8, 15, kDarkGrey, BlocksThenShade(36)),
              Line(top + 9, 16, kDarkGrey, Shades(36)),
          });
}

}  // namespace

void MainWindow(TextConsole& c) {
  GroupBox(c, 12, "Main", 27);
  Draw(c, {
              Lines(15, 16, 17, kBrown, Blocks(5)),
              Line(17, 17, kLightGrey, "Fi"),
              Line(17, 19, kYellow, "l"),
              Line(17, 20, kLightGrey, "es"),
              Lines(15, 16, 25, kBlue, Blocks(5)),
              Line(17, 26, kLightGrey, "etup"),
              Line(17, 25, kYellow, "S"),
              Lines(15, 16, 34, kBrown, Blocks(5)),
              Line(17, 34, kLightGrey, "isplay"),
              Line(17, 33, kYellow, "D"),
          });
  c.SetColour(kWhite);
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
              Lines(14, 15, 17, kBrown, Blocks(5)),
              Line(16, 17, kLightGrey, "Dr"),
              Line(16, 19, kYellow, "a"),
              Line(16, 20, kLightGrey, "w"),
              Lines(14, 15, 25, kBlue, Blocks(5)),
              Line(16, 26, kLightGrey, "ype"),
              Line(16, 25, kYellow, "T"),
              Lines(14, 15, 34, kBrown, Blocks(5)),
              Line(16, 35, kLightGrey, "lock"),
              Line(16, 34, kYellow, "C"),
          });
  c.SetColour(kWhite);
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
              Line(15, 36, kYellow, "B to go back"),
              Lines(12, 13, 18, kRed, Blocks(6)),
              Line(14, 17, kLightGrey, "S"),
              Line(14, 18, kYellow, "o"),
              Line(14, 19, kLightGrey, "litare"),
          });
  const std::string command = CommandPrompt(c);
  RunRules(c, command,
           {
               {'b', MainDesktop},
               {'o', SolitaireB},
           });
}

}  // namespace nuvo
