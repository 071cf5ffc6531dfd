#include "apps/apps.h"
#include "screens/activation.h"
#include "screens/draw.h"
#include "screens/screen_entry.h"

namespace nuvo {
namespace {

[[noreturn]] void ExitSequence(TextConsole& c) {
  Draw(c, Line(25, 60, kLightCyan, "EXITING..."));
  c.ClearScreen();
  c.EndProgram();
}

}  // namespace

// Never returns: every answer ends in the exit sequence; "n" only puts a
// desktop in front of it.
void ExitConfirm(TextConsole& c) {
  Window(c, 13, 15, 34, 16, "Exit?", 30);
  Draw(c, {
              Line(15, 17, kYellow, "Are you sure you want to exit?"),
              Line(16, 28, kYellow, "(Y or N)"),
          });
  MarkWord(c, 16, 29, "Y", 'y');
  MarkWord(c, 16, 34, "N", 'n');
  const std::string answer = CommandPrompt(c, "yn");
  if (answer == "y" || answer == "Y") ExitSequence(c);
  RunRules(c, answer, {{'n', MainDesktop}});
  ExitSequence(c);
}

}  // namespace nuvo
