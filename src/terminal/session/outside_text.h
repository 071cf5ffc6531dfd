// Text from outside the program (a TERM value, a locale name, an argument)
// as it may stand in a message on the terminal: the bytes of printable
// ASCII as they are, every other byte escaped (`\x1b`, a backslash as `\\`),
// so that no message can carry a control sequence to the terminal; and cut
// after a sane length, with "..." to say so.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace nuvo {

inline constexpr std::size_t kOutsideTextMost = 64;

// At most `most` characters of the escaped form (an escape is never split),
// then "..." when anything was left out.
std::string OutsideText(std::string_view text, std::size_t most = kOutsideTextMost);

}  // namespace nuvo
