// Keys as the console sees them: an ordinary key carries a character code
// 1..255, an extended key carries the PC keyboard scan code.
#pragma once

#include <cstdint>

namespace nuvo {

struct Key {
  std::uint8_t code = 0;  // 1..255 for an ordinary key, 0 for an extended key
  std::uint8_t scan = 0;  // scan code of an extended key
  bool altCode = false;   // typed as its number with Alt held: always the character, even 3 or 13

  static constexpr Key Char(std::uint8_t c) { return Key{c, 0}; }
  static constexpr Key AltCode(std::uint8_t c) { return Key{c, 0, true}; }
  static constexpr Key Extended(std::uint8_t s) { return Key{0, s}; }
  constexpr bool extended() const { return code == 0; }
  friend constexpr bool operator==(Key, Key) = default;
};

// Scan codes of the extended keys, each named once. The function keys and
// their Shift, Ctrl and Alt forms are runs: F1..F10, Shift+F1..F10 and so on.
namespace scan {
constexpr std::uint8_t kCtrlAt = 3;  // Ctrl+@ (the NUL byte)
constexpr std::uint8_t kAltBackspace = 14;
constexpr std::uint8_t kShiftTab = 15;
constexpr std::uint8_t kAltQ = 16;
constexpr std::uint8_t kAltW = 17;
constexpr std::uint8_t kAltE = 18;
constexpr std::uint8_t kAltR = 19;
constexpr std::uint8_t kAltT = 20;
constexpr std::uint8_t kAltY = 21;
constexpr std::uint8_t kAltU = 22;
constexpr std::uint8_t kAltI = 23;
constexpr std::uint8_t kAltO = 24;
constexpr std::uint8_t kAltP = 25;
constexpr std::uint8_t kAltLeftBracket = 26;
constexpr std::uint8_t kAltEnter = 28;
constexpr std::uint8_t kAltA = 30;
constexpr std::uint8_t kAltS = 31;
constexpr std::uint8_t kAltD = 32;
constexpr std::uint8_t kAltF = 33;
constexpr std::uint8_t kAltG = 34;
constexpr std::uint8_t kAltH = 35;
constexpr std::uint8_t kAltJ = 36;
constexpr std::uint8_t kAltK = 37;
constexpr std::uint8_t kAltL = 38;
constexpr std::uint8_t kAltZ = 44;
constexpr std::uint8_t kAltX = 45;
constexpr std::uint8_t kAltC = 46;
constexpr std::uint8_t kAltV = 47;
constexpr std::uint8_t kAltB = 48;
constexpr std::uint8_t kAltN = 49;
constexpr std::uint8_t kAltM = 50;
constexpr std::uint8_t kF1 = 59;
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
constexpr std::uint8_t kShiftF1 = 84;
constexpr std::uint8_t kCtrlF1 = 94;
constexpr std::uint8_t kAltF1 = 104;
constexpr std::uint8_t kCtrlLeft = 115;
constexpr std::uint8_t kCtrlRight = 116;
constexpr std::uint8_t kCtrlEnd = 117;
constexpr std::uint8_t kCtrlPageDown = 118;
constexpr std::uint8_t kCtrlHome = 119;
constexpr std::uint8_t kCtrlPageUp = 132;
constexpr std::uint8_t kF11 = 133;
constexpr std::uint8_t kF12 = 134;
constexpr std::uint8_t kShiftF11 = 135;
constexpr std::uint8_t kShiftF12 = 136;
constexpr std::uint8_t kCtrlF11 = 137;
constexpr std::uint8_t kCtrlF12 = 138;
constexpr std::uint8_t kAltF11 = 139;
constexpr std::uint8_t kAltF12 = 140;
constexpr std::uint8_t kCtrlUp = 141;
constexpr std::uint8_t kCtrlDown = 145;
constexpr std::uint8_t kCtrlInsert = 146;
constexpr std::uint8_t kCtrlDelete = 147;
constexpr std::uint8_t kAltHome = 151;
constexpr std::uint8_t kAltUp = 152;
constexpr std::uint8_t kAltPageUp = 153;
constexpr std::uint8_t kAltLeft = 155;
constexpr std::uint8_t kAltRight = 157;
constexpr std::uint8_t kAltEnd = 159;
constexpr std::uint8_t kAltDown = 160;
constexpr std::uint8_t kAltPageDown = 161;
constexpr std::uint8_t kAltInsert = 162;
constexpr std::uint8_t kAltDelete = 163;
// Keys a PC keyboard reports that only a keyboard with Alt released and
// pressed can give (the web page's): Alt with the rest of the main block and
// the keypad, the keypad's centre key, Ctrl+Tab.
constexpr std::uint8_t kAltEsc = 1;
constexpr std::uint8_t kAltRightBracket = 27;
constexpr std::uint8_t kAltSemicolon = 39;
constexpr std::uint8_t kAltQuote = 40;
constexpr std::uint8_t kAltBackquote = 41;
constexpr std::uint8_t kAltBackslash = 43;
constexpr std::uint8_t kAltComma = 51;
constexpr std::uint8_t kAltPeriod = 52;
constexpr std::uint8_t kAltSlash = 53;
constexpr std::uint8_t kAltPadStar = 55;
constexpr std::uint8_t kAltPadMinus = 74;
constexpr std::uint8_t kPadCentre = 76;
constexpr std::uint8_t kAltPadPlus = 78;
constexpr std::uint8_t kAltMinus = 130;
constexpr std::uint8_t kAltEquals = 131;
constexpr std::uint8_t kCtrlPadCentre = 143;
constexpr std::uint8_t kCtrlTab = 148;
constexpr std::uint8_t kAltPadSlash = 164;
constexpr std::uint8_t kAltTab = 165;
constexpr std::uint8_t kAltPadEnter = 166;

// F1..F10 with the given first code (kF1, kShiftF1, kCtrlF1, kAltF1): n is 1..10.
constexpr std::uint8_t FunctionKey(std::uint8_t first, int n) { return static_cast<std::uint8_t>(first + n - 1); }

// The scan code of Alt with a letter, 'a'..'z' or 'A'..'Z'.
constexpr std::uint8_t AltLetter(char letter) {
  constexpr std::uint8_t kByLetter[26] = {kAltA, kAltB, kAltC, kAltD, kAltE, kAltF, kAltG, kAltH, kAltI,
                                          kAltJ, kAltK, kAltL, kAltM, kAltN, kAltO, kAltP, kAltQ, kAltR,
                                          kAltS, kAltT, kAltU, kAltV, kAltW, kAltX, kAltY, kAltZ};
  return kByLetter[(letter | 0x20) - 'a'];
}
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
// leaves nothing in the buffer), Ctrl+Break (never buffered), the user's
// wish to leave at once, with no report (Ctrl+C where the picture cannot be
// seen), or a press of the pointer (a tap or a click) on a cell of the
// picture, which the console turns into the keys that choose what is there.
enum class InputKind { kKey, kModifier, kBreak, kQuit, kPointer };

struct InputEvent {
  InputKind kind = InputKind::kKey;
  Key key{};
  int row = 0;  // kPointer: the cell of the picture pressed, both from 1
  int col = 0;

  static constexpr InputEvent Pressed(Key k) { return InputEvent{InputKind::kKey, k}; }
  static constexpr InputEvent Modifier() { return InputEvent{InputKind::kModifier, {}}; }
  static constexpr InputEvent Break() { return InputEvent{InputKind::kBreak, {}}; }
  static constexpr InputEvent Quit() { return InputEvent{InputKind::kQuit, {}}; }
  static constexpr InputEvent Pointer(int row, int col) { return InputEvent{InputKind::kPointer, {}, row, col}; }
};

}  // namespace nuvo
