// Browser keyboard events (KeyboardEvent.code and .key, the modifiers) as
// the PC keyboard delivered them: ordinary keys with their character code,
// extended keys with their scan code, a modifier pressed alone, Ctrl+Break.
// Alt held while digits are typed (main row or keypad) enters the code when
// Alt is released, as on a PC.
#pragma once

#include <string_view>
#include <vector>

#include "console/alt_code.h"
#include "console/key.h"

namespace nuvo {

struct KeyModifiers {
  bool shift = false;
  bool ctrl = false;
  bool alt = false;
  bool altGraph = false;  // AltGr held: the key's character is a character, whatever Ctrl and Alt say
};

struct TranslatedKey {
  std::vector<InputEvent> events;
  bool beep = false;     // a character code page 437 does not have
  bool handled = false;  // the program takes the key: the browser must not act on it
};

class KeyTranslator {
 public:
  TranslatedKey keyDown(std::string_view code, std::string_view key, KeyModifiers mods, bool repeat);
  TranslatedKey keyUp(std::string_view code, std::string_view key);
  // The page lost the keyboard: a held Alt no longer counts.
  void reset();

 private:
  TranslatedKey modifierDown(std::string_view key, bool repeat);
  TranslatedKey altDown(std::string_view code, std::string_view key);

  bool altHeld_ = false;
  AltCodeEntry altCode_;
};

}  // namespace nuvo
