// The file and directory dialogs. They draw a box, read one or two names,
// report a fixed outcome whatever was typed, wait and go to the desktop.
// No name is ever used: nothing is searched, changed or written.
#include <string_view>

#include "desktop/desktop.h"
#include "dialogs/dialogs.h"
#include "screens/activation.h"
#include "screens/draw.h"

namespace nuvo {
namespace {

// The field row of a box: the dark opening the prompt and the name go in.
std::string FieldRow(int leftBlocks, int opening, int rightBlocks) {
  return Blocks(leftBlocks) + Blanks(opening) + Blocks(rightBlocks) + kShade;
}

// After the outcome: two seconds, or less when a key is pressed (the key
// stays for the desktop's prompt), then a fresh desktop.
void PauseThenDesktop(TextConsole& c) {
  c.Pause(2);
  Activate(c, MainDesktop);
}

struct SingleInput {
  std::string_view title;
  int titleCol;
  std::string_view prompt;
  std::string_view outcome;
};

constexpr SingleInput kFind{"Find", 24, "Find what", "FILE NOT FOUND"};
constexpr SingleInput kDelete{"Delete", 24, "Delete what", "FILE NOT FOUND"};
constexpr SingleInput kRename{"Rename", 24, "Rename what", "FILE NOT FOUND"};
constexpr SingleInput kQuickLoad{"Quick Load", 18, "Load what", "FILE NOT FOUND!"};
constexpr SingleInput kSaveAs{"Save as...", 24, "Save as", "FILE SAVED!"};

// A 50-wide box with one field row; the outcome goes to row 6, column 18
// whatever length the prompt has.
void SingleInputDialog(TextConsole& c, const SingleInput& dialog) {
  Draw(c, {
              Line(4, 5, kGreen, Blocks(50)),
              Line(4, dialog.titleCol, kYellow, std::string(dialog.title)),
              Line(5, 5, kDarkGrey, BlocksThenShade(50)),
              Line(6, 5, kDarkGrey, FieldRow(10, 28, 12)),
              Line(7, 5, kDarkGrey, BlocksThenShade(50)),
              Line(8, 6, kDarkGrey, Shades(50)),
          });
  c.MoveCursor(6, 7);
  c.SetColour(kYellow);
  c.ReadLine(dialog.prompt);  // read and dropped
  Draw(c, Line(6, 18, kYellow, std::string(dialog.outcome)));
  PauseThenDesktop(c);
}

}  // namespace

void FindDialog(TextConsole& c) { SingleInputDialog(c, kFind); }
void DeleteDialog(TextConsole& c) { SingleInputDialog(c, kDelete); }
void RenameDialog(TextConsole& c) { SingleInputDialog(c, kRename); }
void QuickLoadDialog(TextConsole& c) { SingleInputDialog(c, kQuickLoad); }
void SaveAsDialog(TextConsole& c) { SingleInputDialog(c, kSaveAs); }

void NewDirectoryDialog(TextConsole& c) {
  Draw(c, {
              Line(4, 5, kGreen, Blocks(50)),
              Line(4, 24, kYellow, "New"),
              Line(5, 5, kDarkGrey, BlocksThenShade(50)),
              Lines(6, 7, 5, kDarkGrey, FieldRow(10, 28, 12)),
              Line(8, 5, kDarkGrey, BlocksThenShade(50)),
              Line(9, 6, kDarkGrey, Shades(50)),
              Line(7, 7, kYellow, "Directory?"),
          });
  c.MoveCursor(6, 7);
  c.SetColour(kYellow);
  c.ReadLine("Name");
  c.MoveCursor(7, 7);
  c.SetColour(kYellow);
  c.ReadLine("Directory");
  Draw(c, Line(8, 18, kYellow, "FILE NOT FOUND"));
  PauseThenDesktop(c);
}

void ChangeDirectory(TextConsole& c) {
  Draw(c, {
              Line(4, 5, kGreen, Blocks(54)),
              Line(4, 24, kYellow, "Change"),
              Line(5, 5, kDarkGrey, BlocksThenShade(54)),
              Lines(6, 7, 5, kDarkGrey, FieldRow(10, 31, 13)),
              Lines(8, 10, 5, kDarkGrey, BlocksThenShade(54)),
              Line(11, 6, kDarkGrey, Shades(54)),
              Line(7, 7, kYellow, "New Name?"),
              Line(9, 7, kYellow, "STATUS:"),
          });
  c.MoveCursor(6, 7);
  c.SetColour(kYellow);
  c.ReadLine("Origanal Directory name");
  c.MoveCursor(7, 7);  // colour 14 stays in effect
  c.ReadLine("New Name");
  Draw(c, Line(9, 18, kYellow, "Directory changed!"));
  PauseThenDesktop(c);
}

}  // namespace nuvo
