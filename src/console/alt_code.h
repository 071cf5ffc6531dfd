// Typing a character by its code, as on the PC: with Alt held, digits (on
// the keypad, and here on the main row too) build one code, and releasing
// Alt enters the character with that code. The code is taken modulo 256,
// as the PC's keyboard handler keeps it in a byte; a code of 0 enters
// nothing. The back ends say when Alt is pressed and released (or, where a
// terminal cannot report the release, when a pause ends the run).
#pragma once

#include <optional>

#include "console/key.h"

namespace nuvo {

class AltCodeEntry {
 public:
  // Starts afresh: Alt pressed, or a key other than a digit typed with it.
  void clear() {
    value_ = 0;
    digits_ = 0;
  }
  // A digit 0..9 typed with Alt held.
  void digit(int d) {
    value_ = (value_ * 10 + static_cast<unsigned>(d)) % 256;
    ++digits_;
  }
  // Digits have been typed since the last clear.
  bool pending() const { return digits_ > 0; }
  // Alt released: the character the digits entered, if any; afresh after.
  std::optional<Key> take() {
    const bool some = digits_ > 0 && value_ != 0;
    const auto code = static_cast<std::uint8_t>(value_);
    clear();
    if (!some) return std::nullopt;
    return Key::AltCode(code);
  }

 private:
  unsigned value_ = 0;
  int digits_ = 0;
};

}  // namespace nuvo
