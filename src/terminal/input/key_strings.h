// The keys a terminfo entry describes: the strings its key capabilities
// hold, each with the PC key it stands for. The reader of the entry fills
// them in; the key decoder reads them beside its own table.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "console/key.h"

namespace nuvo {

struct KeyString {
  std::string bytes;
  Key key;
  friend bool operator==(const KeyString&, const KeyString&) = default;
};

// A key capability and the PC key it stands for.
struct KeyCapability {
  std::string name;
  Key key;
};

// The key capabilities read from an entry: the cursor keys, Home, End,
// Insert, Delete, Page Up and Page Down plain (kcuu1, khome, kpp ...), with
// Shift (kUP, kLFT, kHOM, kDC, kPRV ...) and with the modifier numbers 3 to 8
// of the extended names (kUP5 is Ctrl+Up, kDC3 Alt+Delete), F1 to F12,
// Shift+Tab (kcbt), and the keypad's Enter, operators and digits (kent,
// kpADD, kp5 ...).
const std::vector<KeyCapability>& KeyCapabilities();

}  // namespace nuvo
