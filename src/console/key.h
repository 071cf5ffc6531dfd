// Keys as the console sees them: an ordinary key carries a character code
// 1..255, an extended key carries the PC keyboard scan code.
#pragma once

#include <cstdint>

namespace nuvo {

struct Key {
  std::uint8_t code = 0;  // 1..255 for an ordinary key, 0 for an extended key
  std::uint8_t scan = 0;  // scan code of an extended key

  static constexpr Key Char(std::uint8_t c) { return Key{c, 0}; }
  static constexpr Key Extended(std::uint8_t s) { return Key{0, s}; }
  constexpr bool extended() const { return code == 0; }
  friend constexpr bool operator==(Key, Key) = default;
};

// Scan codes of the extended keys the console knows by name.
namespace scan {
constexpr std::uint8_t kF1 = 59;  // F1..F10 are 59..68
constexpr std::uint8_t kF10 = 68;
constexpr std::uint8_t kHome = 71;
constexpr std::uint8_t kUp = 72;
constexpr std::uint8_t kPageUp = 73;
constexpr std::uint8_t kLeft = 75;
constexpr std::uint8_t kRight = 77;
constexpr std::uint8_t kEnd = 79;
constexpr std::uint8_t kDown = 80;
constexpr std::uint8_t kPageDown = 81;
constexpr std::uint8_t kInsert = 82;
constexpr std::uint8_t kDelete = 83;
constexpr std::uint8_t kCtrlLeft = 115;
constexpr std::uint8_t kCtrlRight = 116;
constexpr std::uint8_t kCtrlEnd = 117;
constexpr std::uint8_t kCtrlHome = 119;
constexpr std::uint8_t kF11 = 133;
constexpr std::uint8_t kF12 = 134;
}  // namespace scan

// Ordinary key codes with a meaning of their own in the line editor.
namespace code {
constexpr std::uint8_t kCtrlA = 1;
constexpr std::uint8_t kCtrlB = 2;
constexpr std::uint8_t kCtrlC = 3;
constexpr std::uint8_t kCtrlE = 5;
constexpr std::uint8_t kCtrlF = 6;
constexpr std::uint8_t kCtrlG = 7;
constexpr std::uint8_t kBackspace = 8;
constexpr std::uint8_t kTab = 9;
constexpr std::uint8_t kCtrlJ = 10;
constexpr std::uint8_t kCtrlK = 11;
constexpr std::uint8_t kCtrlL = 12;
constexpr std::uint8_t kEnter = 13;
constexpr std::uint8_t kCtrlN = 14;
constexpr std::uint8_t kCtrlR = 18;
constexpr std::uint8_t kCtrlT = 20;
constexpr std::uint8_t kCtrlU = 21;
constexpr std::uint8_t kEsc = 27;
constexpr std::uint8_t kCtrlBackslash = 28;
constexpr std::uint8_t kCtrlBracket = 29;
constexpr std::uint8_t kCtrlCaret = 30;
constexpr std::uint8_t kCtrlUnderscore = 31;
}  // namespace code

// What a back end delivers: a key, a modifier pressed alone (ends a Pause,
// leaves nothing in the buffer) or Ctrl+Break (never buffered).
enum class InputKind { kKey, kModifier, kBreak };

struct InputEvent {
  InputKind kind = InputKind::kKey;
  Key key{};

  static constexpr InputEvent Pressed(Key k) { return InputEvent{InputKind::kKey, k}; }
  static constexpr InputEvent Modifier() { return InputEvent{InputKind::kModifier, {}}; }
  static constexpr InputEvent Break() { return InputEvent{InputKind::kBreak, {}}; }
};

}  // namespace nuvo
