// Browser keyboard events as PC keys: the keys of the line editor, extended
// keys with their scan codes, Ctrl and Alt combinations, AltGr, composed
// characters, Alt with digits entered on release, modifiers alone.
#include "web/key_translator.h"

#include <gtest/gtest.h>

#include <string>

namespace nuvo {
namespace {

constexpr KeyModifiers kNone{};
constexpr KeyModifiers kShift{true, false, false, false};
constexpr KeyModifiers kCtrl{false, true, false, false};
constexpr KeyModifiers kAlt{false, false, true, false};
// AltGr as Windows reports it: Ctrl and Alt held, and the AltGraph state.
constexpr KeyModifiers kAltGr{false, true, true, true};

std::string Describe(const TranslatedKey& t) {
  std::string out;
  for (const InputEvent& e : t.events) {
    if (!out.empty()) out += ' ';
    switch (e.kind) {
      case InputKind::kModifier: out += "mod"; break;
      case InputKind::kBreak: out += "break"; break;
      case InputKind::kQuit: out += "quit"; break;
      case InputKind::kPointer: out += "pointer" + std::to_string(e.row) + "," + std::to_string(e.col); break;
      case InputKind::kKey:
        if (e.key.extended()) {
          out += "x" + std::to_string(e.key.scan);
        } else {
          out += (e.key.altCode ? "alt" : "c") + std::to_string(e.key.code);
        }
        break;
    }
  }
  if (t.beep) out += out.empty() ? "beep" : " beep";
  return out;
}

TEST(KeyTranslator, OneKeyPress) {
  struct Case {
    const char* code;
    const char* key;
    KeyModifiers mods;
    const char* want;
  };
  const Case cases[] = {
      // The line editor's own keys.
      {"KeyB", "b", kNone, "c98"},
      {"KeyB", "B", kShift, "c66"},
      {"Enter", "Enter", kNone, "c13"},
      {"NumpadEnter", "Enter", kNone, "c13"},
      {"Enter", "Enter", kCtrl, "c10"},
      {"Backspace", "Backspace", kNone, "c8"},
      {"Backspace", "Backspace", kCtrl, "c127"},
      {"Tab", "Tab", kNone, "c9"},
      {"Tab", "Tab", kShift, "x15"},
      {"Escape", "Escape", kNone, "c27"},
      {"Delete", "Delete", kNone, "x83"},
      {"Insert", "Insert", kNone, "x82"},
      {"ArrowLeft", "ArrowLeft", kNone, "x75"},
      {"ArrowRight", "ArrowRight", kNone, "x77"},
      {"ArrowUp", "ArrowUp", kNone, "x72"},
      {"ArrowDown", "ArrowDown", kNone, "x80"},
      {"Home", "Home", kNone, "x71"},
      {"End", "End", kNone, "x79"},
      {"ArrowLeft", "ArrowLeft", kCtrl, "x115"},
      {"ArrowRight", "ArrowRight", kCtrl, "x116"},
      {"End", "End", kCtrl, "x117"},
      {"Home", "Home", kCtrl, "x119"},
      {"Space", " ", kNone, "c32"},
      // The keypad with NumLock off gives the navigation keys.
      {"Numpad1", "End", kNone, "x79"},
      {"Numpad5", "Clear", kNone, "x76"},
      {"Numpad1", "1", kNone, "c49"},
      // Function keys plain, with Shift, Ctrl and Alt.
      {"F1", "F1", kNone, "x59"},
      {"F10", "F10", kNone, "x68"},
      {"F1", "F1", kShift, "x84"},
      {"F2", "F2", kCtrl, "x95"},
      {"F3", "F3", kAlt, "x106"},
      {"F11", "F11", kNone, "x133"},
      {"F12", "F12", kNone, "x134"},
      {"F11", "F11", kShift, "x135"},
      {"F12", "F12", kCtrl, "x138"},
      {"F12", "F12", kAlt, "x140"},
      // Ctrl with letters and the other control codes, by letter or place.
      {"KeyA", "a", kCtrl, "c1"},
      {"KeyZ", "z", kCtrl, "c26"},
      {"KeyC", "c", kCtrl, "c3"},
      {"KeyQ", "\xD0\xB9", kCtrl, "c17"},  // a Cyrillic layout: by the key's place
      {"BracketLeft", "[", kCtrl, "c27"},
      {"Backslash", "\\", kCtrl, "c28"},
      {"BracketRight", "]", kCtrl, "c29"},
      {"Digit6", "6", kCtrl, "c30"},
      {"Minus", "-", kCtrl, "c31"},
      {"Digit2", "2", kCtrl, "x3"},
      // Alt with letters: their scan codes, by place.
      {"KeyQ", "q", kAlt, "x16"},
      {"KeyF", "f", kAlt, "x33"},
      {"KeyM", "m", kAlt, "x50"},
      {"ArrowUp", "ArrowUp", kAlt, "x152"},
      {"Minus", "-", kAlt, "x130"},
      {"Enter", "Enter", kAlt, "x28"},
      {"Tab", "Tab", kCtrl, "x148"},
      // Ctrl+Break, and Ctrl+C as a terminal gives it.
      {"Pause", "Pause", kCtrl, "break"},
      {"Pause", "Cancel", kCtrl, "break"},
      {"ScrollLock", "Cancel", kCtrl, "break"},
      // AltGr characters are characters; composed ones too, where code page
      // 437 has them; others beep.
      {"KeyQ", "@", kAltGr, "c64"},
      {"KeyE", "\xE2\x82\xAC", kAltGr, "beep"},  // the euro sign
      {"KeyE", "\xC3\xA9", kNone, "c130"},       // é
      {"KeyA", "\xC2\xB4" "a", kNone, "c97 beep"},  // a dead accent that did not combine
      {"KeyN", "\xC3\xB1", kShift, "c164"},      // ñ
      {"Digit3", "\xE2\x99\xA5", kNone, "c3"},   // the heart itself
      {"KeyO", "\xC5\x93", kNone, "beep"},        // œ
      {"KeyA", "Dead", kNone, ""},
      // Text from a device keyboard or the page's key row names no key:
      // characters by the text, Ctrl with a letter by the letter.
      {"", "x", kNone, "c120"},
      {"", "\xC3\xA9", kNone, "c130"},
      {"", "c", kCtrl, "c3"},
      {"", "\xE2\x82\xAC", kNone, "beep"},
      {"", "-", kAlt, ""},
      // Modifiers alone end a wait and put nothing in the buffer.
      {"ShiftLeft", "Shift", kShift, "mod"},
      {"ControlLeft", "Control", kCtrl, "mod"},
      {"CapsLock", "CapsLock", kNone, "mod"},
      {"AltRight", "AltGraph", kNone, "mod"},
      {"Unidentified", "Unidentified", kNone, ""},
  };
  for (const Case& c : cases) {
    KeyTranslator keys;
    EXPECT_EQ(Describe(keys.keyDown(c.code, c.key, c.mods, false)), c.want) << c.code << " " << c.key;
  }
}

TEST(KeyTranslator, AltWithDigitsEntersTheCodeWhenAltIsReleased) {
  struct Case {
    std::vector<const char*> digits;  // codes of the keys typed while Alt is held
    const char* onRelease;
  };
  const Case cases[] = {
      {{"Digit3"}, "alt3"},
      {{"Numpad1"}, "alt1"},
      {{"Numpad2", "Numpad1", "Numpad9"}, "alt219"},
      {{"Digit2", "Digit5", "Digit8"}, "alt2"},  // counted modulo 256
      {{"Numpad0"}, ""},                          // 0 enters nothing
      {{}, ""},                                    // Alt alone
  };
  for (const Case& c : cases) {
    KeyTranslator keys;
    EXPECT_EQ(Describe(keys.keyDown("AltLeft", "Alt", kAlt, false)), "mod");
    for (const char* digit : c.digits) {
      // Each digit still ends a wait, and enters nothing yet.
      EXPECT_EQ(Describe(keys.keyDown(digit, "x", kAlt, false)), "mod") << digit;
    }
    EXPECT_EQ(Describe(keys.keyUp("AltLeft", "Alt")), c.onRelease);
  }
}

TEST(KeyTranslator, AnotherKeyOrALostKeyboardCancelsTheAltCode) {
  KeyTranslator keys;
  keys.keyDown("AltLeft", "Alt", kAlt, false);
  keys.keyDown("Digit6", "6", kAlt, false);
  EXPECT_EQ(Describe(keys.keyDown("KeyX", "x", kAlt, false)), "x45");
  EXPECT_EQ(Describe(keys.keyUp("AltLeft", "Alt")), "");

  keys.keyDown("AltLeft", "Alt", kAlt, false);
  keys.keyDown("Digit6", "6", kAlt, false);
  keys.reset();
  EXPECT_EQ(Describe(keys.keyUp("AltLeft", "Alt")), "");
}

TEST(KeyTranslator, RepeatsRepeatKeysButNotModifiers) {
  KeyTranslator keys;
  EXPECT_EQ(Describe(keys.keyDown("KeyA", "a", kNone, true)), "c97");
  EXPECT_EQ(Describe(keys.keyDown("ShiftLeft", "Shift", kShift, true)), "");
  EXPECT_EQ(Describe(keys.keyDown("Pause", "Pause", kCtrl, true)), "");
}

TEST(KeyTranslator, KeysTheProgramTakesAreKeptFromTheBrowser) {
  KeyTranslator keys;
  EXPECT_TRUE(keys.keyDown("Backspace", "Backspace", kNone, false).handled);
  EXPECT_TRUE(keys.keyDown("Tab", "Tab", kNone, false).handled);
  EXPECT_TRUE(keys.keyDown("F5", "F5", kNone, false).handled);
  EXPECT_TRUE(keys.keyDown("KeyS", "s", kCtrl, false).handled);
  EXPECT_TRUE(keys.keyDown("AltLeft", "Alt", kAlt, false).handled);
  // What the program has no use for stays with the browser.
  EXPECT_FALSE(keys.keyDown("Equal", "=", kCtrl, false).handled);
  EXPECT_FALSE(keys.keyDown("ShiftLeft", "Shift", kShift, false).handled);
  EXPECT_FALSE(keys.keyDown("KeyA", "Dead", kNone, false).handled);
}

}  // namespace
}  // namespace nuvo
