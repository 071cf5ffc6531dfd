/*
 * Draws fixed pictures of text, each ending in a one-letter prompt. A screen paints its box and
 * lines, then hands the row, column and words of its go-back line to a shared helper, which makes
 * them choosable, reads one command and acts on it. The screens keep no state and do not loop: one
 * command is read for each activation.
 */
#include "dialogs/dialogs.h"
#include "screens/activation.h"
#include "screens/draw.h"
#include "screens/screen_entry.h"

namespace nuvo {
namespace {

// Every information screen has the one rule back to a fresh desktop, and
// its line that says so is the item for it.
void GoBackRule(TextConsole& c, int row, int col, std::string_view line) {
  // Has to come before the prompt, which gathers the marked words as it starts and clears the
  // marks when it ends.
  MarkWord(c, row, col, line, 'b');
  // The whole command is compared: "b" and "B" match, while "bb" or an empty line does not, and
  // the call just returns to the activating screen. A match runs the desktop one activation deeper
  // instead of unwinding to an earlier one.
  PromptAndRunRules(c, {{'b', MainDesktop}});
}

}  // namespace

void AboutBox(TextConsole& c) {
  Window(c, 5, 5, 40, 12, "About Tolbarn Inc. Nuvo", 14);
  Draw(c, {
              Line(7, 8, kYellow, "Tolbarn Inc. Nuvo is an operating"),
              Line(8, 8, kYellow, "system for PC's. It's is easy to use"),  // the slips are intended
              Line(9, 8, kYellow, "fun and good for the whole family!"),
              Line(12, 27, kYellow, "B to go back."),
          });
  // Row, column and text repeat the drawn line, full stop included; change both together, or the
  // mark no longer fits the words.
  GoBackRule(c, 12, 27, "B to go back.");
}

void HelpWelcome(TextConsole& c) {
  Window(c, 5, 8, 41, 13, "Help", 23);
  Draw(c, {
              Line(6, 17, kYellow, "Welcome to Help!"),
              Line(7, 10, kYellow, "To go places press the letter that you"),
              Line(8, 10, kYellow, "see in yellow. Then press enter. This"),
              Line(9, 10, kYellow, "is a great way to find your way around!"),
              Line(10, 10, kYellow, "Pressing an invalid letter will exit"),
              Line(11, 10, kYellow, "you from this OS. Sorry this is a bug"),
              Line(12, 10, kYellow, "that is not worked out yet!"),
              Line(13, 30, kYellow, "B to go back"),
          });
  GoBackRule(c, 13, 30, "B to go back");
}

void UsingHelp(TextConsole& c) {
  Window(c, 5, 8, 40, 13, "Using Help", 18);
  Draw(c, {
              Line(7, 10, kYellow, "To use help you just go to help"),
              Line(8, 10, kYellow, "by pressing P and enter. Then press"),
              Line(9, 10, kYellow, "L this will open the help box. Read"),
              Line(10, 10, kYellow, "and you will know how to work your"),
              Line(11, 10, kYellow, "Tolbarn Inc. Nuvo like a pro!!!!"),
              Line(13, 30, kYellow, "B to go back"),
          });
  GoBackRule(c, 13, 30, "B to go back");
}

// The settings shown are constant text; nothing is asked of the machine.
void SetupWindow(TextConsole& c) {
  Window(c, 10, 5, 54, 16, "Tolbarn Inc. Nuvo setup", 20);
  Draw(c, {
              Line(16, 35, kYellow, "B to go back"),
              Line(11, 7, kYellow, "OS System:"),
              Line(11, 30, kYellow, "Tolbarn Inc."),
              Line(12, 7, kYellow, "Video:"),
              Line(12, 30, kYellow, "Standard"),
              Line(13, 7, kYellow, "Sound:"),
              Line(13, 30, kYellow, "PC Speaker"),
              Line(14, 7, kYellow, "Year made:"),
              Line(14, 30, kYellow, "1999"),
          });
  GoBackRule(c, 16, 35, "B to go back");
}

// Builds its box from rows of blocks and shades instead of calling Window; the texts are listed
// after the bars whose rows they share.
void DisplayWindow(TextConsole& c) {
  Draw(c, {
              Line(6, 10, kGreen, Blocks(54)),
              Line(6, 26, kYellow, "Display"),
              Line(7, 10, kDarkGrey, Blocks(54)),  // the first body row has no shade cell
              Lines(8, 10, 10, kDarkGrey, BlocksThenShade(54)),
              Line(11, 11, kDarkGrey, Shades(54)),
              Line(8, 22, kYellow, "Standard:"),
              Line(8, 33, kYellow, "ASICII Display"),  // misspelt on purpose
              Line(10, 34, kYellow, "B to go back"),
          });
  GoBackRule(c, 10, 34, "B to go back");
}

// Constant text again: no directory is read.
void FilesWindow(TextConsole& c) {
  Window(c, 9, 3, 54, 16, "Files", 22);
  Draw(c, {
              Line(11, 7, kYellow, "<NO FILES FOUND>"),
              Line(16, 43, kYellow, "B to go back"),
          });
  GoBackRule(c, 16, 43, "B to go back");
}

}  // namespace nuvo
