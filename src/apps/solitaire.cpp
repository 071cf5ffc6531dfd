#include "apps/apps.h"
#include "screens/activation.h"
#include "screens/draw.h"
#include "screens/screen_entry.h"

namespace nuvo {
namespace {

// "Solitare" is the title as the program has always shown it.
void DrawBoard(TextConsole& c) { AppFrame(c, 3, "Solitare", kLightGrey, 24); }

// Both boards end alike: "Command:" in colour 15 and the same two rules.
void BoardCommand(TextConsole& c) {
  c.SetColour(kWhite);
  const std::string command = CommandPrompt(c);
  RunRules(c, command, {{'l', SolitaireFileMenu}, {'f', FileMenu}});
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
  c.SetColour(kWhite);
  const std::string command = CommandPrompt(c);
  RunRules(c, command, {{'e', MainDesktop}, {'d', SolitaireDealt}});
}

}  // namespace nuvo
