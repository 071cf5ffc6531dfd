#include "desktop/desktop.h"
#include "screens/activation.h"
#include "screens/draw.h"
#include "screens/screen_entry.h"

namespace nuvo {
namespace {

// An icon of a group window: a brown or blue square of 5 x 2 blocks over its
// grey label, whose hot key is drawn again in yellow. The label is the item.
struct GroupIcon {
  int col;
  int colour;
  int labelCol;
  std::string_view label;
  std::size_t hotKey;  // index of the hot key in the label
};

// The Main and Applications windows: a standard window whose first body row
// has no shade cell (seven more body rows, then the shade row), three icons
// from row `iconRow` with their labels under them, and a white "Command:".
void GroupWindow(TextConsole& c, int top, std::string_view title, int titleCol, int iconRow,
                 const GroupIcon (&icons)[3], std::initializer_list<CommandRule> rules) {
  Draw(c, {
              Line(top, 15, kGreen, Blocks(36)),
              Line(top, titleCol, kYellow, std::string(title)),
              Line(top + 1, 15, kDarkGrey, Blocks(36)),
              Lines(top + 2, top + 8, 15, kDarkGrey, BlocksThenShade(36)),
              Line(top + 9, 16, kDarkGrey, Shades(36)),
          });
  for (const GroupIcon& icon : icons) {
    const int hotCol = icon.labelCol + static_cast<int>(icon.hotKey);
    Draw(c, {
                Lines(iconRow, iconRow + 1, icon.col, icon.colour, Blocks(5)),
                Line(iconRow + 2, icon.labelCol, kLightGrey, std::string(icon.label)),
                Line(iconRow + 2, hotCol, kYellow, std::string(1, icon.label[icon.hotKey])),
            });
    MarkWord(c, iconRow + 2, icon.labelCol, icon.label, icon.label[icon.hotKey]);
  }
  c.SetColour(kWhite);
  PromptAndRunRules(c, rules);
}

constexpr GroupIcon kMainIcons[3] = {
    {17, kBrown, 17, "Files", 2},
    {25, kBlue, 25, "Setup", 0},
    {34, kBrown, 33, "Display", 0},
};

constexpr GroupIcon kApplicationIcons[3] = {
    {17, kBrown, 17, "Draw", 2},
    {25, kBlue, 25, "Type", 0},
    {34, kBrown, 34, "Clock", 0},
};

}  // namespace

void MainWindow(TextConsole& c) {
  GroupWindow(c, 12, "Main", 27, 15, kMainIcons,
              {
                  {'l', FilesWindow},
                  {'s', SetupWindow},
                  {'d', DisplayWindow},
              });
}

void ApplicationsWindow(TextConsole& c) {
  GroupWindow(c, 9, "Applications", 23, 14, kApplicationIcons,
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
              Line(14, 19, kLightGrey, "litare"),  // "Solitare", as the board spells it
          });
  MarkWord(c, 15, 36, "B to go back", 'b');
  MarkWord(c, 14, 17, "Solitare", 'o');
  PromptAndRunRules(c, {
                           {'b', MainDesktop},
                           {'o', SolitaireTable},
                       });
}

}  // namespace nuvo
