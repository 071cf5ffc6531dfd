#include "dialogs/dialogs.h"
#include "screens/activation.h"
#include "screens/draw.h"
#include "screens/screen_entry.h"

namespace nuvo {
namespace {

// The one box all the configuration screens share; only the title changes.
void ConfigBox(TextConsole& c, std::string_view title) { Window(c, 7, 10, 36, 9, title, 23); }

// A notice shows its line for 2 seconds, or until a key, and goes on to a
// fresh desktop; the key stays for the desktop's prompt.
void Notice(TextConsole& c, std::string_view title, int col, std::string_view text) {
  ConfigBox(c, title);
  Draw(c, Line(8, col, kLightGrey, std::string(text)));
  c.Pause(2);
  Activate(c, MainDesktop);
}

}  // namespace

void ConfigWindow(TextConsole& c) {
  ConfigBox(c, "Config Nuvo");
  Draw(c, {
              Line(8, 12, kYellow, "S"),
              Line(8, 13, kLightGrey, "ound config"),
              Line(9, 12, kYellow, "V"),
              Line(9, 13, kLightGrey, "ideo config"),
          });
  MarkWord(c, 8, 12, "Sound config", 's');
  MarkWord(c, 9, 12, "Video config", 'v');
  PromptAndRunRules(c, {
                           {'s', SoundConfig},
                           {'v', VideoConfig},
                       });
}

void SoundConfig(TextConsole& c) {
  ConfigBox(c, "Config Nuvo");
  Draw(c, {
              Line(8, 13, kLightGrey, "C sound"),
              Line(8, 12, kYellow, "P"),
              Line(9, 13, kLightGrey, "ound Blaster"),
              Line(9, 12, kYellow, "S"),
          });
  MarkWord(c, 8, 12, "PC sound", 'p');
  MarkWord(c, 9, 12, "Sound Blaster", 's');
  PromptAndRunRules(c, {
                           {'s', SoundChosenNotice},
                           {'p', SoundChosenNotice},
                       });
}

void VideoConfig(TextConsole& c) {
  ConfigBox(c, "Config Nuvo");
  Draw(c, {
              Line(8, 13, kLightGrey, "SICII graphics"),  // "ASICII": misspelt on purpose
              Line(8, 12, kYellow, "A"),
              Line(9, 12, kYellow, "V"),
              Line(9, 13, kLightGrey, "GA graphics"),
          });
  MarkWord(c, 8, 12, "ASICII graphics", 'a');
  MarkWord(c, 9, 12, "VGA graphics", 'v');
  PromptAndRunRules(c, {
                           {'a', MainDesktop},
                           {'v', VgaError},
                       });
}

void VgaError(TextConsole& c) { Notice(c, "ERROR!", 11, "VGA IS NOT SUPPORTED IN THIS DEMO!"); }
void SoundChosenNotice(TextConsole& c) { Notice(c, "OK!", 13, "OK!"); }

}  // namespace nuvo
