#include "web/key_translator.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>

#include "console/cp437.h"

namespace nuvo {
namespace {

// Scan codes of a key plain (and with Shift), with Ctrl and with Alt; 0 where
// the PC gives none.
struct ExtendedKey {
  std::string_view key;
  std::uint8_t plain;
  std::uint8_t shifted;
  std::uint8_t ctrl;
  std::uint8_t alt;
};

constexpr std::uint8_t kNone = 0;

constexpr std::array<ExtendedKey, 23> kExtendedKeys{{
    {"F1", scan::kF1, scan::kShiftF1, scan::kCtrlF1, scan::kAltF1},
    {"F2", scan::FunctionKey(scan::kF1, 2), scan::FunctionKey(scan::kShiftF1, 2), scan::FunctionKey(scan::kCtrlF1, 2),
     scan::FunctionKey(scan::kAltF1, 2)},
    {"F3", scan::FunctionKey(scan::kF1, 3), scan::FunctionKey(scan::kShiftF1, 3), scan::FunctionKey(scan::kCtrlF1, 3),
     scan::FunctionKey(scan::kAltF1, 3)},
    {"F4", scan::FunctionKey(scan::kF1, 4), scan::FunctionKey(scan::kShiftF1, 4), scan::FunctionKey(scan::kCtrlF1, 4),
     scan::FunctionKey(scan::kAltF1, 4)},
    {"F5", scan::FunctionKey(scan::kF1, 5), scan::FunctionKey(scan::kShiftF1, 5), scan::FunctionKey(scan::kCtrlF1, 5),
     scan::FunctionKey(scan::kAltF1, 5)},
    {"F6", scan::FunctionKey(scan::kF1, 6), scan::FunctionKey(scan::kShiftF1, 6), scan::FunctionKey(scan::kCtrlF1, 6),
     scan::FunctionKey(scan::kAltF1, 6)},
    {"F7", scan::FunctionKey(scan::kF1, 7), scan::FunctionKey(scan::kShiftF1, 7), scan::FunctionKey(scan::kCtrlF1, 7),
     scan::FunctionKey(scan::kAltF1, 7)},
    {"F8", scan::FunctionKey(scan::kF1, 8), scan::FunctionKey(scan::kShiftF1, 8), scan::FunctionKey(scan::kCtrlF1, 8),
     scan::FunctionKey(scan::kAltF1, 8)},
    {"F9", scan::FunctionKey(scan::kF1, 9), scan::FunctionKey(scan::kShiftF1, 9), scan::FunctionKey(scan::kCtrlF1, 9),
     scan::FunctionKey(scan::kAltF1, 9)},
    {"F10", scan::kF10, scan::FunctionKey(scan::kShiftF1, 10), scan::FunctionKey(scan::kCtrlF1, 10),
     scan::FunctionKey(scan::kAltF1, 10)},
    {"F11", scan::kF11, scan::kShiftF11, scan::kCtrlF11, scan::kAltF11},
    {"F12", scan::kF12, scan::kShiftF12, scan::kCtrlF12, scan::kAltF12},
    {"Home", scan::kHome, scan::kHome, scan::kCtrlHome, scan::kAltHome},
    {"ArrowUp", scan::kUp, scan::kUp, scan::kCtrlUp, scan::kAltUp},
    {"PageUp", scan::kPageUp, scan::kPageUp, scan::kCtrlPageUp, scan::kAltPageUp},
    {"ArrowLeft", scan::kLeft, scan::kLeft, scan::kCtrlLeft, scan::kAltLeft},
    {"Clear", scan::kPadCentre, scan::kPadCentre, scan::kCtrlPadCentre, kNone},
    {"ArrowRight", scan::kRight, scan::kRight, scan::kCtrlRight, scan::kAltRight},
    {"End", scan::kEnd, scan::kEnd, scan::kCtrlEnd, scan::kAltEnd},
    {"ArrowDown", scan::kDown, scan::kDown, scan::kCtrlDown, scan::kAltDown},
    {"PageDown", scan::kPageDown, scan::kPageDown, scan::kCtrlPageDown, scan::kAltPageDown},
    {"Insert", scan::kInsert, scan::kInsert, scan::kCtrlInsert, scan::kAltInsert},
    {"Delete", scan::kDelete, scan::kDelete, scan::kCtrlDelete, scan::kAltDelete},
}};

// Alt with a key of the main block or the keypad: its scan code, by its place
// on the keyboard, whatever the layout prints on it. Letters go by
// scan::AltLetter.
struct AltKey {
  std::string_view code;
  std::uint8_t scan;
};

constexpr std::array<AltKey, 20> kAltKeys{{
    {"BracketLeft", scan::kAltLeftBracket}, {"BracketRight", scan::kAltRightBracket},
    {"Semicolon", scan::kAltSemicolon},     {"Quote", scan::kAltQuote},
    {"Backquote", scan::kAltBackquote},     {"Backslash", scan::kAltBackslash},
    {"Comma", scan::kAltComma},             {"Period", scan::kAltPeriod},
    {"Slash", scan::kAltSlash},             {"Minus", scan::kAltMinus},
    {"Equal", scan::kAltEquals},            {"Backspace", scan::kAltBackspace},
    {"Enter", scan::kAltEnter},             {"Escape", scan::kAltEsc},
    {"Tab", scan::kAltTab},                 {"NumpadEnter", scan::kAltPadEnter},
    {"NumpadDivide", scan::kAltPadSlash},   {"NumpadMultiply", scan::kAltPadStar},
    {"NumpadSubtract", scan::kAltPadMinus}, {"NumpadAdd", scan::kAltPadPlus},
}};

// Ctrl with a key that gives a control code, by its place on the keyboard.
struct CtrlKey {
  std::string_view code;
  Key key;
};

constexpr std::array<CtrlKey, 6> kCtrlKeys{{
    {"BracketLeft", Key::Char(27)},
    {"Backslash", Key::Char(28)},
    {"BracketRight", Key::Char(29)},
    {"Digit6", Key::Char(30)},
    {"Minus", Key::Char(31)},
    {"Digit2", Key::Extended(scan::kCtrlAt)},
}};

constexpr std::array<std::string_view, 14> kModifierKeys{
    "Shift", "Control", "Alt", "AltGraph", "Meta", "OS", "CapsLock", "NumLock", "ScrollLock",
    "Fn", "FnLock", "Hyper", "Super", "Symbol",
};

bool IsModifier(std::string_view key) {
  for (std::string_view m : kModifierKeys) {
    if (key == m) return true;
  }
  return false;
}

// 0..9 for the digit keys of the main row and of the keypad.
std::optional<int> DigitOf(std::string_view code) {
  for (std::string_view prefix : {std::string_view{"Digit"}, std::string_view{"Numpad"}}) {
    if (code.size() == prefix.size() + 1 && code.substr(0, prefix.size()) == prefix) {
      const char d = code.back();
      if (d >= '0' && d <= '9') return d - '0';
    }
  }
  return std::nullopt;
}

// The length of the UTF-8 sequence that starts with `lead`; 0 when no
// sequence starts with it.
std::size_t SequenceLength(unsigned char lead) {
  if (lead < 0x80) return 1;
  if ((lead >> 5) == 6) return 2;
  if ((lead >> 4) == 14) return 3;
  if ((lead >> 3) == 30) return 4;
  return 0;
}

// The code point's bits that the lead byte of a sequence of `length` holds.
char32_t LeadBits(unsigned char lead, std::size_t length) {
  static constexpr std::array<unsigned, 5> kMasks{0, 0x7FU, 0x1FU, 0x0FU, 0x07U};
  return lead & kMasks[length];
}

// The code points of UTF-8 text; nothing when it is not well formed.
std::optional<std::u32string> CodePoints(std::string_view text) {
  std::u32string out;
  for (std::size_t i = 0; i < text.size();) {
    const auto lead = static_cast<unsigned char>(text[i]);
    const std::size_t length = SequenceLength(lead);
    if (length == 0 || i + length > text.size()) return std::nullopt;
    char32_t c = LeadBits(lead, length);
    for (std::size_t k = 1; k < length; ++k) {
      const auto cont = static_cast<unsigned char>(text[i + k]);
      if ((cont >> 6) != 2) return std::nullopt;
      c = c << 6 | (cont & 0x3FU);
    }
    out += c;
    i += length;
  }
  return out;
}

// A key value that stands for text rather than naming a key ("a", "é",
// "´a"): named keys are words of letters and digits starting upper case.
bool IsText(std::string_view key, const std::u32string& points) {
  if (points.empty()) return false;
  for (char32_t c : points) {
    if (c < 0x20 || (c >= 0x7F && c < 0xA0)) return false;
  }
  if (points.size() == 1) return true;
  const bool named = key[0] >= 'A' && key[0] <= 'Z' &&
                     key.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789") ==
                         std::string_view::npos;
  return !named;
}

void Add(TranslatedKey& out, Key key) {
  out.events.push_back(InputEvent::Pressed(key));
  out.handled = true;
}

// Characters of text, each one code page 437 has; a beep for each other.
void AddText(TranslatedKey& out, const std::u32string& points) {
  out.handled = true;
  for (char32_t c : points) {
    if (auto code = UnicodeToCp437(c); code && *code != 0) {
      out.events.push_back(InputEvent::Pressed(Key::Char(*code)));
    } else {
      out.beep = true;
    }
  }
}

bool IsKeyLetter(std::string_view code) {
  return code.size() == 4 && code.substr(0, 3) == "Key" && code[3] >= 'A' && code[3] <= 'Z';
}

// Alt with any key but a digit: its scan code, if the PC gives one.
void AddAltKey(TranslatedKey& out, std::string_view code, std::string_view key) {
  for (const ExtendedKey& e : kExtendedKeys) {
    if (e.key == key && e.alt != kNone) {
      Add(out, Key::Extended(e.alt));
      return;
    }
  }
  if (IsKeyLetter(code)) {
    Add(out, Key::Extended(scan::AltLetter(code[3])));
    return;
  }
  for (const AltKey& a : kAltKeys) {
    if (a.code == code) {
      Add(out, Key::Extended(a.scan));
      return;
    }
  }
}

// The extended keys and the named keys that give a character (Enter, Tab,
// Backspace, Esc), with Shift or Ctrl; false for any other key.
bool AddNamedKey(TranslatedKey& out, std::string_view key, KeyModifiers mods) {
  for (const ExtendedKey& e : kExtendedKeys) {
    if (e.key == key) {
      Add(out, Key::Extended(mods.ctrl ? e.ctrl : mods.shift ? e.shifted : e.plain));
      return true;
    }
  }
  if (key == "Enter") {
    Add(out, Key::Char(mods.ctrl ? code::kCtrlJ : code::kEnter));
  } else if (key == "Tab") {
    Add(out, mods.ctrl    ? Key::Extended(scan::kCtrlTab)
             : mods.shift ? Key::Extended(scan::kShiftTab)
                          : Key::Char(code::kTab));
  } else if (key == "Backspace") {
    Add(out, Key::Char(mods.ctrl ? 127 : code::kBackspace));
  } else if (key == "Escape") {
    Add(out, Key::Char(code::kEsc));
  } else {
    return false;
  }
  return true;
}

// Ctrl with a letter: its control code, by the letter the layout gives, or
// by the key's place when the layout gives no Latin letter; Ctrl with the
// keys of other control codes by their place. Anything else is left to the
// browser (Ctrl with +, - or 0 zooms).
void AddCtrlKey(TranslatedKey& out, std::string_view code, const std::u32string* text) {
  if (text != nullptr && text->size() == 1) {
    const char32_t c = (*text)[0] | 0x20U;
    if (c >= U'a' && c <= U'z') {
      Add(out, Key::Char(static_cast<std::uint8_t>(c - U'a' + 1)));
      return;
    }
  }
  for (const CtrlKey& k : kCtrlKeys) {
    if (k.code == code) {
      Add(out, k.key);
      return;
    }
  }
  if (IsKeyLetter(code)) Add(out, Key::Char(static_cast<std::uint8_t>(code[3] - 'A' + 1)));
}

bool IsCtrlBreak(std::string_view code, std::string_view key, KeyModifiers mods) {
  return mods.ctrl && (key == "Pause" || key == "Cancel" || code == "Pause" || code == "ScrollLock");
}

}  // namespace

void KeyTranslator::reset() {
  altHeld_ = false;
  altCode_.clear();
}

// A modifier pressed alone (or Pause) ends a wait; Alt starts a code typed
// in digits.
TranslatedKey KeyTranslator::modifierDown(std::string_view key, bool repeat) {
  TranslatedKey out;
  out.handled = key == "Alt" || key == "Pause";  // keeps Alt from opening the browser's menu
  if (repeat) return out;
  if (key == "Alt") {
    altHeld_ = true;
    altCode_.clear();
  }
  out.events.push_back(InputEvent::Modifier());
  return out;
}

TranslatedKey KeyTranslator::altDown(std::string_view code, std::string_view key) {
  TranslatedKey out;
  if (auto digit = DigitOf(code); digit && altHeld_) {
    // Entered when Alt is released; the key press itself still ends a wait.
    altCode_.digit(*digit);
    out.events.push_back(InputEvent::Modifier());
    out.handled = true;
    return out;
  }
  altCode_.clear();
  AddAltKey(out, code, key);
  return out;
}

TranslatedKey KeyTranslator::keyDown(std::string_view code, std::string_view key, KeyModifiers mods, bool repeat) {
  TranslatedKey out;
  if (IsCtrlBreak(code, key, mods)) {
    out.handled = true;
    if (!repeat) out.events.push_back(InputEvent::Break());
    return out;
  }
  if (IsModifier(key) || key == "Pause") return modifierDown(key, repeat);
  if (key == "Dead") return out;  // the character comes with the next key
  const std::optional<std::u32string> points = CodePoints(key);
  const std::u32string* text = points && IsText(key, *points) ? &*points : nullptr;

  if (mods.altGraph && text != nullptr) {
    AddText(out, *text);
    return out;
  }
  if (mods.alt && !mods.altGraph) return altDown(code, key);
  if (AddNamedKey(out, key, mods)) return out;
  if (mods.ctrl) {
    AddCtrlKey(out, code, text);
  } else if (text != nullptr) {
    AddText(out, *text);
  }
  return out;
}

TranslatedKey KeyTranslator::keyUp(std::string_view /*code*/, std::string_view key) {
  TranslatedKey out;
  if (key != "Alt" || !altHeld_) return out;
  out.handled = true;
  if (const auto entered = altCode_.take()) out.events.push_back(InputEvent::Pressed(*entered));
  reset();
  return out;
}

}  // namespace nuvo
