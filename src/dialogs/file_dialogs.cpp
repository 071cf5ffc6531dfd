// The file and directory dialogs. They draw a box, read one or two names,
// report a fixed outcome whatever was typed, wait and go to the desktop.
// No name is ever used: nothing is searched, changed or written.
#include <string_view>

#include "dialogs/dialogs.h"
#include "screens/activation.h"
#include "screens/draw.h"
#include "screens/screen_entry.h"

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

struct TwoInputs {
  std::string_view title;
  int width;
  int opening;      // the dark opening of the two field rows
  int rightBlocks;  // the blocks right of it
  int lowerRows;    // body rows under the field rows
  std::string_view labels[2];  // yellow texts at rows 7 and 9, column 7
  std::string_view prompts[2];
  int outcomeRow;
  std::string_view outcome;
};

constexpr TwoInputs kNewDirectory{"New", 50, 28, 12, 1, {"Directory?", ""}, {"Name", "Directory"},
                                  8, "FILE NOT FOUND"};
// "Origanal" is misspelt on purpose, as the fixtures pin it.
constexpr TwoInputs kChange{"Change", 54, 31, 13, 3, {"New Name?", "STATUS:"},
                            {"Origanal Directory name", "New Name"}, 9, "Directory changed!"};

// A box with two field rows at rows 6 and 7; a name is read at each, in
// yellow, and the outcome goes to column 18 of its row.
void TwoInputDialog(TextConsole& c, const TwoInputs& dialog) {
  const int lastLower = 7 + dialog.lowerRows;
  Draw(c, {
              Line(4, 5, kGreen, Blocks(dialog.width)),
              Line(4, 24, kYellow, std::string(dialog.title)),
              Line(5, 5, kDarkGrey, BlocksThenShade(dialog.width)),
              Lines(6, 7, 5, kDarkGrey, FieldRow(10, dialog.opening, dialog.rightBlocks)),
              Lines(8, lastLower, 5, kDarkGrey, BlocksThenShade(dialog.width)),
              Line(lastLower + 1, 6, kDarkGrey, Shades(dialog.width)),
          });
  for (int i = 0; i < 2; ++i) {
    if (!dialog.labels[i].empty()) Draw(c, Line(7 + 2 * i, 7, kYellow, std::string(dialog.labels[i])));
  }
  for (int i = 0; i < 2; ++i) {
    c.MoveCursor(6 + i, 7);
    c.SetColour(kYellow);
    c.ReadLine(dialog.prompts[i]);  // read and dropped
  }
  Draw(c, Line(dialog.outcomeRow, 18, kYellow, std::string(dialog.outcome)));
  PauseThenDesktop(c);
}

}  // namespace

void FindDialog(TextConsole& c) { SingleInputDialog(c, kFind); }
void DeleteDialog(TextConsole& c) { SingleInputDialog(c, kDelete); }
void RenameDialog(TextConsole& c) { SingleInputDialog(c, kRename); }
void QuickLoadDialog(TextConsole& c) { SingleInputDialog(c, kQuickLoad); }
void SaveAsDialog(TextConsole& c) { SingleInputDialog(c, kSaveAs); }

void NewDirectoryDialog(TextConsole& c) { TwoInputDialog(c, kNewDirectory); }
void ChangeDirectory(TextConsole& c) { TwoInputDialog(c, kChange); }

}  // namespace nuvo
