// What the terminal is sent for a code page 437 character.
#pragma once

#include <cstdint>
#include <string>

namespace nuvo {

struct Glyph {
  // Draw a blank on a background of the foreground colour (the full block).
  bool solid = false;
  // `text` is a character of the terminal's alternate character set.
  bool acs = false;
  // What to write: UTF-8, or one ASCII byte.
  std::string text;
};

// utf8: the terminal takes UTF-8. acsCheckerboard: the byte that shows the
// checkerboard in the alternate character set, 0 when there is none.
// solidOk: a full block may be drawn as a coloured blank (false when the
// colour cannot be a background, or the cell blinks).
Glyph GlyphFor(std::uint8_t code, bool utf8, char acsCheckerboard, bool solidOk);

// The ASCII character standing in for a code where only ASCII can be shown.
char AsciiStandIn(std::uint8_t code);

}  // namespace nuvo
