// The key tables of the key decoder: the keys that come as escape sequences
// and their PC scan codes with each modifier, the codes of the progressive
// keyboard protocol (CSI u) and the keys they stand for, and the keys Alt
// and Ctrl make. The decoder reads bytes; these say what keys they name.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

#include "console/key.h"

namespace nuvo::key_tables {

// Keys that come as escape sequences, before their modifiers are applied.
enum class Named { kUp, kDown, kRight, kLeft, kHome, kEnd, kInsert, kDelete, kPageUp, kPageDown, kF1 };

struct Modifiers {
  bool shift = false;
  bool alt = false;
  bool ctrl = false;
};

// xterm's modifier parameter is 1 plus these bits. Meta counts as Alt.
constexpr int kShiftBit = 1;
constexpr int kAltBit = 2;
constexpr int kCtrlBit = 4;
constexpr int kMetaBit = 8;

Modifiers FromParameter(int p);

// The PC key of a named key (the function key `fkey` for kF1) with the modifiers.
Key Scan(Named key, Modifiers m, int fkey = 0);

// The key of a "CSI n ~" sequence (also rxvt's ^ $ @ endings).
std::optional<Key> TildeKey(int n, Modifiers m);

// The key of a sequence ending in a letter (CSI or SS3): arrows, Home, End, F1-F4.
std::optional<Key> LetterKey(unsigned char finalByte, Modifiers m);

// The progressive keyboard protocol (CSI u). Its modifier parameter is 1
// plus these bits; Meta counts as Alt, as xterm's does. Super, Hyper and
// the lock states change no key.
constexpr int kProtocolShift = 1;
constexpr int kProtocolAlt = 2;
constexpr int kProtocolCtrl = 4;
constexpr int kProtocolMeta = 32;

// Event types.
constexpr int kPress = 1;
constexpr int kRelease = 3;

// Key codes: the functional keys the console knows, the keypad, and the
// modifier and lock keys.
constexpr int kCodeTab = 9;
constexpr int kCodeEnter = 13;
constexpr int kCodeEsc = 27;
constexpr int kCodeBackspace = 127;
constexpr int kCodeCapsLock = 57358;
constexpr int kCodeScrollLock = 57359;
constexpr int kCodeNumLock = 57360;
constexpr int kCodePause = 57362;
constexpr int kCodePad0 = 57399;        // 57399..57408: keypad 0..9
constexpr int kCodePadDivide = 57410;
constexpr int kCodePadMultiply = 57411;
constexpr int kCodePadSubtract = 57412;
constexpr int kCodePadAdd = 57413;
constexpr int kCodePadEnter = 57414;
constexpr int kCodePadLeft = 57417;     // 57417..57426: the keypad's cursor keys
constexpr int kCodePadDelete = 57426;
constexpr int kCodePadBegin = 57427;
constexpr int kCodeLeftShift = 57441;   // 57441..57454: Shift, Ctrl, Alt, Super, Hyper, Meta, AltGr
constexpr int kCodeLeftAlt = 57443;
constexpr int kCodeLeftMeta = 57446;
constexpr int kCodeRightAlt = 57449;
constexpr int kCodeRightMeta = 57452;
constexpr int kCodeLevel5Shift = 57454;
constexpr int kCodePrivateFirst = 57344;  // functional keys the console has no key for
constexpr int kCodePrivateLast = 63743;

// Keypad 0-9 and the characters after them: . / * - + (Enter) = ,
constexpr std::string_view kPadCharacters = "0123456789./*-+\r=,";

// The keypad's cursor keys, in code order, and the digit each is with Num Lock.
constexpr std::array<Named, 10> kPadNamed{Named::kLeft,     Named::kRight, Named::kUp,  Named::kDown,   Named::kPageUp,
                                          Named::kPageDown, Named::kHome,  Named::kEnd, Named::kInsert, Named::kDelete};

constexpr std::array<int, 10> kPadNamedDigit{4, 6, 8, 2, 9, 3, 7, 1, 0, -1};

// The modifiers of the protocol's parameter; the kinds of key by code.
Modifiers FromProtocolParameter(int p);
bool IsModifierKey(int code);
bool IsAltKey(int code);
bool IsPadCharacter(int code);

// The digit a key adds to an Alt code: the main row's and the keypad's,
// whether Num Lock is on or not.
std::optional<int> AltDigit(int code);

// Alt with a key that is no digit, by the key's code.
std::optional<Key> AltKeyOf(int code);

// Ctrl with a key that gives a control code.
std::optional<Key> CtrlKeyOf(int code);

// The functional keys without Alt: Enter, Tab, Backspace, Esc and the
// keypad's cursor keys.
std::optional<Key> FunctionalKeyOf(int code, Modifiers m);

// The character of a key with Shift held on a US keyboard, for terminals
// that report neither the key's text nor its shifted form.
int UsShifted(int code);

}  // namespace nuvo::key_tables
