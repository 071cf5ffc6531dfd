#include "apps/apps.h"
#include "screens/activation.h"
#include "screens/draw.h"
#include "screens/screen_entry.h"

namespace nuvo {
namespace {

// "Solitare" is the title as the program has always shown it. Its File
// label opens the game's own menu with its "l".
void DrawBoard(TextConsole& c) { AppFrame(c, 3, "Solitare", kLightGrey, 24, 'l'); }

// Both boards end alike: "Command:" in colour 15 and the same two rules (no
// label shows the "f" of the desktop's File menu).
void BoardCommand(TextConsole& c) {
  c.SetColour(kWhite);
  PromptAndRunRules(c, {{'l', SolitaireFileMenu}, {'f', FileMenu}});
}

}  // namespace

void SolitaireDealt(TextConsole& c) {
  DrawBoard(c);
  Draw(c, {
              Lines(6, 10, 3, kRed, Blocks(11)),
              Lines(15, 19, 3, kRed, Blocks(11)),
              Lines(15, 19, 16, kRed, Blocks(11)),
              Lines(15, 19, 29, kRed, Blocks(11)),
          });
  BoardCommand(c);
}

void SolitaireTable(TextConsole& c) {
  DrawBoard(c);
  BoardCommand(c);
}

void SolitaireFileMenu(TextConsole& c) {
  Draw(c, {
              Line(5, 3, kLightGrey, Blocks(9)),
              Line(6, 3, kLightGrey, BlocksThenShade(9)),
              Line(7, 4, kLightGrey, Shades(9)),
              Line(5, 6, kLightGrey, "eal"),
              Line(5, 5, kYellow, "D"),
              Line(6, 6, kLightGrey, "xit"),
              Line(6, 5, kYellow, "E"),
          });
  MarkWord(c, 5, 5, "Deal", 'd');
  MarkWord(c, 6, 5, "Exit", 'e');
  c.SetColour(kWhite);
  PromptAndRunRules(c, {{'e', MainDesktop}, {'d', SolitaireDealt}});
}

}  // namespace nuvo
