// Code page 437: the picture of every character code, as Unicode.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace nuvo {

// The Unicode character for a code page 437 code. Code 0 shows as a blank;
// codes 1..31 and 127 are the PC's pictures (smileys, arrows, the house).
char32_t Cp437ToUnicode(std::uint8_t code);

// The code page 437 code for a Unicode character, when there is one.
// Printable ASCII maps to itself; control characters have no code here.
std::optional<std::uint8_t> UnicodeToCp437(char32_t ch);

// UTF-8 bytes of one Unicode character.
std::string Utf8(char32_t ch);

}  // namespace nuvo
