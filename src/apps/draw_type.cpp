#include "apps/apps.h"
#include "screens/activation.h"
#include "screens/draw.h"
#include "screens/screen_entry.h"

namespace nuvo {

void AppFrame(TextConsole& c, int top, std::string_view title, int lastLetterColour, int workRows, char fileLetter) {
  Draw(c, {
              Line(top, 1, kGreen, Blocks(80)),
              Line(top, 30, kYellow, std::string(title)),
              Line(top + 1, 1, kWhite, Blocks(80)),
              Line(top + 1, 3, kLightGrey, "Fi"),
              Line(top + 1, 5, kWhite, "l"),
              Line(top + 1, 6, lastLetterColour, "e"),
              Line(top + 2, 1, kDarkGrey, Blocks(80)),
              // Each full row's line end leaves the cursor on the next row.
              LinesAtCursor(workRows - 1, kDarkGrey, Blocks(80)),
          });
  MarkWord(c, top + 1, 3, "File", fileLetter);
}

void DrawApp(TextConsole& c) {
  // The label File opens the desktop's File menu, whose letter is "f" here
  // (its highlighted "l" and "e" choose nothing); no label shows "b".
  AppFrame(c, 3, "Draw", kWhite, 13, 'f');
  Draw(c, Lines(5, 17, 1, kBrown, Blocks(11)));  // the tool strip
  c.SetColour(kWhite);
  PromptAndRunRules(c, {{'b', MainDesktop}, {'f', FileMenu}});
}

void TypeApp(TextConsole& c) {
  AppFrame(c, 4, "Type", kWhite, 13, 'l');  // no rule takes its File
  c.MoveCursor(6, 3);
  c.SetColour(kYellow);
  c.ReadLine("");  // the typed line is read and dropped
  Draw(c, {
              Line(10, 3, kGreen, Blocks(40)),
              Line(10, 10, kYellow, "SAVE?"),
              Lines(11, 13, 3, kLightGrey, BlocksThenShade(40)),
              Line(14, 4, kLightGrey, Shades(40)),
              Line(11, 5, kYellow, "Save changes?"),
              Line(12, 5, kLightGrey, "Y"),
              Line(12, 6, kYellow, "e"),
              Line(12, 7, kLightGrey, "s"),
              Line(12, 12, kLightGrey, "o"),
              Line(12, 11, kYellow, "N"),
              Line(12, 16, kYellow, "Q"),
              Line(12, 17, kLightGrey, "uit"),
          });
  MarkWord(c, 12, 5, "Yes", 'e');
  MarkWord(c, 12, 11, "No", 'n');
  MarkWord(c, 12, 16, "Quit", 'q');
  PromptAndRunRules(c, {{'e', SaveAsDialog}, {'n', MainDesktop}, {'q', MainDesktop}});
}

}  // namespace nuvo
