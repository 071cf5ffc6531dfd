#include "console/web/key_translator.h"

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

constexpr std::array<ExtendedKey, 23> kExtendedKeys{{
    {"F1", 59, 84, 94, 104},       {"F2", 60, 85, 95, 105},       {"F3", 61, 86, 96, 106},
    {"F4", 62, 87, 97, 107},       {"F5", 63, 88, 98, 108},       {"F6", 64, 89, 99, 109},
    {"F7", 65, 90, 100, 110},      {"F8", 66, 91, 101, 111},      {"F9", 67, 92, 102, 112},
    {"F10", 68, 93, 103, 113},     {"F11", 133, 135, 137, 139},   {"F12", 134, 136, 138, 140},
    {"Home", 71, 71, 119, 151},    {"ArrowUp", 72, 72, 141, 152}, {"PageUp", 73, 73, 132, 153},
    {"ArrowLeft", 75, 75, 115, 155}, {"Clear", 76, 76, 143, 0},   {"ArrowRight", 77, 77, 116, 157},
    {"End", 79, 79, 117, 159},     {"ArrowDown", 80, 80, 145, 160}, {"PageDown", 81, 81, 118, 161},
    {"Insert", 82, 82, 146, 162},  {"Delete", 83, 83, 147, 163},
}};

// Alt with a key of the main block: the key's scan code (by its place on the
// keyboard, whatever the layout prints on it).
struct AltKey {
  std::string_view code;
  std::uint8_t scan;
};

constexpr std::array<AltKey, 51> kAltKeys{{
    {"KeyQ", 16},        {"KeyW", 17},         {"KeyE", 18},      {"KeyR", 19},        {"KeyT", 20},
    {"KeyY", 21},        {"KeyU", 22},         {"KeyI", 23},      {"KeyO", 24},        {"KeyP", 25},
    {"BracketLeft", 26}, {"BracketRight", 27}, {"KeyA", 30},      {"KeyS", 31},        {"KeyD", 32},
    {"KeyF", 33},        {"KeyG", 34},         {"KeyH", 35},      {"KeyJ", 36},        {"KeyK", 37},
    {"KeyL", 38},        {"Semicolon", 39},    {"Quote", 40},     {"Backquote", 41},   {"Backslash", 43},
    {"KeyZ", 44},        {"KeyX", 45},         {"KeyC", 46},      {"KeyV", 47},        {"KeyB", 48},
    {"KeyN", 49},        {"KeyM", 50},         {"Comma", 51},     {"Period", 52},      {"Slash", 53},
    {"Minus", 130},      {"Equal", 131},       {"Backspace", 14}, {"Enter", 28},       {"Escape", 1},
    {"Tab", 165},        {"NumpadEnter", 166}, {"NumpadDivide", 164}, {"NumpadMultiply", 55},
    {"NumpadSubtract", 74}, {"NumpadAdd", 78}, {"IntlBackslash", 86}, {"Space", 57}, {"F11", 139},
    {"F12", 140},        {"Delete", 163},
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
    {"Digit2", Key::Extended(3)},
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

// The code points of UTF-8 text; nothing when it is not well formed.
std::optional<std::u32string> CodePoints(std::string_view text) {
  std::u32string out;
  for (std::size_t i = 0; i < text.size();) {
    const auto b = static_cast<unsigned char>(text[i]);
    const std::size_t length = b < 0x80 ? 1 : (b >> 5) == 6 ? 2 : (b >> 4) == 14 ? 3 : (b >> 3) == 30 ? 4 : 0;
    if (length == 0 || i + length > text.size()) return std::nullopt;
    char32_t c = length == 1 ? b : length == 2 ? (b & 0x1FU) : length == 3 ? (b & 0x0FU) : (b & 0x07U);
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

}  // namespace

void KeyTranslator::reset() {
  altHeld_ = false;
  altDigits_ = 0;
  altValue_ = 0;
}

TranslatedKey KeyTranslator::keyDown(std::string_view code, std::string_view key, KeyModifiers mods, bool repeat) {
  TranslatedKey out;
  const bool ctrlBreak = mods.ctrl && (key == "Pause" || key == "Cancel" || code == "Pause" || code == "ScrollLock");
  if (ctrlBreak) {
    out.handled = true;
    if (!repeat) out.events.push_back(InputEvent::Break());
    return out;
  }
  if (IsModifier(key) || key == "Pause") {
    out.handled = key == "Alt" || key == "Pause";  // keeps Alt from opening the browser's menu
    if (repeat) return out;
    if (key == "Alt") {
      altHeld_ = true;
      altDigits_ = 0;
      altValue_ = 0;
    }
    out.events.push_back(InputEvent::Modifier());
    return out;
  }
  if (key == "Dead") return out;  // the character comes with the next key
  const std::optional<std::u32string> points = CodePoints(key);
  const bool text = points && IsText(key, *points);

  if (mods.altGraph && text) {
    AddText(out, *points);
    return out;
  }

  if (mods.alt && !mods.altGraph) {
    if (auto digit = DigitOf(code); digit && altHeld_) {
      // Entered when Alt is released; the key press itself still ends a wait.
      altValue_ = (altValue_ * 10 + *digit) % 256;
      ++altDigits_;
      out.events.push_back(InputEvent::Modifier());
      out.handled = true;
      return out;
    }
    altDigits_ = 0;
    altValue_ = 0;
    for (const ExtendedKey& e : kExtendedKeys) {
      if (e.key == key && e.alt != 0) {
        Add(out, Key::Extended(e.alt));
        return out;
      }
    }
    for (const AltKey& a : kAltKeys) {
      if (a.code == code) {
        Add(out, Key::Extended(a.scan));
        return out;
      }
    }
    return out;
  }

  for (const ExtendedKey& e : kExtendedKeys) {
    if (e.key == key) {
      Add(out, Key::Extended(mods.ctrl ? e.ctrl : mods.shift ? e.shifted : e.plain));
      return out;
    }
  }
  if (key == "Enter") {
    Add(out, Key::Char(mods.ctrl ? code::kCtrlJ : code::kEnter));
    return out;
  }
  if (key == "Tab") {
    Add(out, mods.ctrl ? Key::Extended(148) : mods.shift ? Key::Extended(15) : Key::Char(code::kTab));
    return out;
  }
  if (key == "Backspace") {
    Add(out, Key::Char(mods.ctrl ? 127 : code::kBackspace));
    return out;
  }
  if (key == "Escape") {
    Add(out, Key::Char(code::kEsc));
    return out;
  }

  if (mods.ctrl) {
    // Ctrl with a letter: its control code, by the letter the layout gives,
    // or by the key's place when the layout gives no Latin letter.
    if (text && points->size() == 1) {
      const char32_t c = (*points)[0] | 0x20U;
      if (c >= U'a' && c <= U'z') {
        Add(out, Key::Char(static_cast<std::uint8_t>(c - U'a' + 1)));
        return out;
      }
    }
    for (const CtrlKey& k : kCtrlKeys) {
      if (k.code == code) {
        Add(out, k.key);
        return out;
      }
    }
    if (code.size() == 4 && code.substr(0, 3) == "Key") {
      Add(out, Key::Char(static_cast<std::uint8_t>(code[3] - 'A' + 1)));
      return out;
    }
    return out;  // the browser may have it (Ctrl with +, - or 0 zooms)
  }

  if (text) AddText(out, *points);
  return out;
}

TranslatedKey KeyTranslator::keyUp(std::string_view /*code*/, std::string_view key) {
  TranslatedKey out;
  if (key != "Alt" || !altHeld_) return out;
  out.handled = true;
  if (altDigits_ > 0 && altValue_ != 0) out.events.push_back(InputEvent::Pressed(Key::AltCode(static_cast<std::uint8_t>(altValue_))));
  reset();
  return out;
}

}  // namespace nuvo
