#include "desktop/desktop.h"
#include "dialogs/dialogs.h"
#include "screens/activation.h"
#include "screens/draw.h"

namespace nuvo {
namespace {

// Every information screen has the one rule back to a fresh desktop.
void GoBackRule(TextConsole& c) {
  const std::string command = CommandPrompt(c);
  RunRules(c, command, {{'b', MainDesktop}});
}

}  // namespace

void AboutBox(TextConsole& c) {
  Window(c, 5, 5, 40, 12, "About Tolbarn Inc. Nuvo", 14);
  Draw(c, {
              Line(7, 8, 14, "Tolbarn Inc. Nuvo is an operating"),
              Line(8, 8, 14, "system for PC's. It's is easy to use"),
              Line(9, 8, 14, "fun and good for the whole family!"),
              Line(12, 27, 14, "B to go back."),
          });
  GoBackRule(c);
}

void HelpWelcome(TextConsole& c) {
  Window(c, 5, 8, 41, 13, "Help", 23);
  Draw(c, {
              Line(6, 17, 14, "Welcome to Help!"),
              Line(7, 10, 14, "To go places press the letter that you"),
              Line(8, 10, 14, "see in yellow. Then press enter. This"),
              Line(9, 10, 14, "is a great way to find your way around!"),
              Line(10, 10, 14, "Pressing an invalid letter will exit"),
              Line(11, 10, 14, "you from this OS. Sorry this is a bug"),
              Line(12, 10, 14, "that is not worked out yet!"),
              Line(13, 30, 14, "B to go back"),
          });
  GoBackRule(c);
}

void UsingHelp(TextConsole& c) {
  Window(c, 5, 8, 40, 13, "Using Help", 18);
  Draw(c, {
              Line(7, 10, 14, "To use help you just go to help"),
              Line(8, 10, 14, "by pressing P and enter. Then press"),
              Line(9, 10, 14, "L this will open the help box. Read"),
              Line(10, 10, 14, "and you will know how to work your"),
              Line(11, 10, 14, "Tolbarn Inc. Nuvo like a pro!!!!"),
              Line(13, 30, 14, "B to go back"),
          });
  GoBackRule(c);
}

void SetupWindow(TextConsole& c) {
  Window(c, 10, 5, 54, 16, "Tolbarn Inc. Nuvo setup", 20);
  Draw(c, {
              Line(16, 35, 14, "B to go back"),
              Line(11, 7, 14, "OS System:"),
              Line(11, 30, 14, "Tolbarn Inc."),
              Line(12, 7, 14, "Video:"),
              Line(12, 30, 14, "Standard"),
              Line(13, 7, 14, "Sound:"),
              Line(13, 30, 14, "PC Speaker"),
              Line(14, 7, 14, "Year made:"),
              Line(14, 30, 14, "1999"),
          });
  GoBackRule(c);
}

void DisplayWindow(TextConsole& c) {
  Draw(c, {
              Line(6, 10, 2, Blocks(54)),
              Line(6, 26, 14, "Display"),
              Line(7, 10, 8, Blocks(54)),  // the first body row has no shade cell
              Lines(8, 10, 10, 8, BlocksThenShade(54)),
              Line(11, 11, 8, Shades(54)),
              Line(8, 22, 14, "Standard:"),
              Line(8, 33, 14, "ASICII Display"),
              Line(10, 34, 14, "B to go back"),
          });
  GoBackRule(c);
}

void FilesWindow(TextConsole& c) {
  Window(c, 9, 3, 54, 16, "Files", 22);
  Draw(c, {
              Line(11, 7, 14, "<NO FILES FOUND>"),
              Line(16, 43, 14, "B to go back"),
          });
  GoBackRule(c);
}

}  // namespace nuvo
