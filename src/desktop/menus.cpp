/*
 * Paints the menu bar's three drop-downs over what is already on screen and lets a typed letter
 * open the chosen screen. Each menu keeps one order: box, labels, marks, prompt; the labels follow
 * the box because they are written onto its cells. The yellow letter, the letter given to MarkWord
 * and the letter in the rule list are separate constants and must be changed together.
 */
#include "desktop/desktop.h"
#include "screens/activation.h"
#include "screens/draw.h"
#include "screens/screen_entry.h"

namespace nuvo {
namespace {

// A drop-down box hangs from the menu bar at row 3: its first row has no
// shade cell, the rows below end in one, and a shade row runs one column
// right under the last row. Colour 8.
void DropDownBox(TextConsole& c, int left, int width, int lastRow) {
  // With left 3, width 9 and lastRow 7, blocks fill columns 3 to 11, rows 4 to 7 end with a shade
  // in column 12, and shade row 8 spans columns 4 to 12, closing the corner.
  Draw(c, {
              Line(3, left, kDarkGrey, Blocks(width)),
              Lines(4, lastRow, left, kDarkGrey, BlocksThenShade(width)),
              Line(lastRow + 1, left + 1, kDarkGrey, Shades(width)),
          });
}

}  // namespace

void FileMenu(TextConsole& c) {
  DropDownBox(c, 3, 9, 7);
  Draw(c, {
              Line(3, 6, kLightGrey, "ind"),
              Line(3, 5, kYellow, "F"),
              Line(4, 6, kLightGrey, "ename"),
              Line(4, 5, kYellow, "R"),
              Line(5, 6, kLightGrey, "ew"),
              Line(5, 5, kYellow, "N"),
              Line(6, 6, kLightGrey, "elete"),
              Line(6, 5, kYellow, "D"),
              Line(7, 5, kLightGrey, "E"),
              Line(7, 6, kYellow, "x"),
              Line(7, 7, kLightGrey, "it"),
          });
  // Marks take the whole word from its first column, though it was drawn in pieces: "Exit" starts
  // at 5, its hot key at 6.
  MarkWord(c, 3, 5, "Find", 'f');
  MarkWord(c, 4, 5, "Rename", 'r');
  MarkWord(c, 5, 5, "New", 'n');
  MarkWord(c, 6, 5, "Delete", 'd');
  MarkWord(c, 7, 5, "Exit", 'x');
  // The prompt is white: the colour is set after the move to the prompt.
  c.MoveCursor(2, 68);
  c.SetColour(kWhite);
  PromptAndRunRules(c, {
                           {'x', ExitConfirm},
                           {'f', FindDialog},
                           {'r', RenameDialog},
                           {'n', NewDirectoryDialog},
                           {'d', DeleteDialog},
                       });
}

void OptionsMenu(TextConsole& c) {
  DropDownBox(c, 10, 15, 7);
  // Pieces must abut: "Quick" fills columns 12 to 16, "loa" 17 to 19, and the hot key lands on 20.
  Draw(c, {
              Line(3, 12, kLightGrey, "Re"),
              Line(3, 14, kYellow, "l"),
              Line(3, 15, kLightGrey, "oad"),
              Line(4, 12, kYellow, "C"),
              Line(4, 13, kLightGrey, "hange.."),
              Line(5, 12, kLightGrey, "Quick"),
              Line(5, 17, kLightGrey, "loa"),
              Line(5, 20, kYellow, "d"),
              Line(6, 12, kLightGrey, "Con"),
              Line(6, 15, kYellow, "f"),
              Line(6, 16, kLightGrey, "ig"),
          });
  MarkWord(c, 3, 12, "Reload", 'l');
  MarkWord(c, 4, 12, "Change..", 'c');
  MarkWord(c, 5, 12, "Quickload", 'd');
  MarkWord(c, 6, 12, "Config", 'f');
  // In this list f stands for Config, in the desktop's list for File. Reload enters MainDesktop,
  // which clears the screen and redraws everything.
  PromptAndRunRules(c, {
                           {'l', MainDesktop},
                           {'c', ChangeDirectory},
                           {'d', QuickLoadDialog},
                           {'f', ConfigWindow},
                       });
}

void HelpMenu(TextConsole& c) {
  DropDownBox(c, 20, 15, 5);
  Draw(c, {
              Line(3, 22, kLightGrey, "He"),
              Line(3, 24, kYellow, "l"),
              Line(3, 25, kLightGrey, "p"),
              Line(4, 23, kLightGrey, "sing Help"),
              Line(4, 22, kYellow, "U"),
              Line(5, 22, kLightGrey, "A"),
              Line(5, 23, kYellow, "b"),
              Line(5, 24, kLightGrey, "out"),
          });
  // The hot key is l here, while the same word on the menu bar answers to p.
  MarkWord(c, 3, 22, "Help", 'l');
  MarkWord(c, 4, 22, "Using Help", 'u');
  MarkWord(c, 5, 22, "About", 'b');
  PromptAndRunRules(c, {
                           {'l', HelpWelcome},
                           {'u', UsingHelp},
                           {'b', AboutBox},
                       });
}

}  // namespace nuvo
