// What the terminal is sent for a code page 437 character.
#pragma once

#include <cstdint>
#include <string>

#include "terminal/output/palette.h"

namespace nuvo {

// The characters a terminal can show: its encoding and the bytes of its
// alternate (line-drawing) character set that show the block and the shade.
struct GlyphSet {
  enum class Charset { kUtf8, kLatin1, kAscii };
  Charset charset = Charset::kUtf8;
  char acsBlock = 0;  // the alternate-set byte of the solid block, 0: none
  char acsShade = 0;  // the alternate-set byte of the checkerboard, 0: none
};

struct Glyph {
  // Draw a blank on a background of the foreground colour (the full block).
  bool solid = false;
  // `text` is a character of the terminal's alternate character set.
  bool acs = false;
  // What to write: UTF-8, one Latin-1 byte or one ASCII byte.
  std::string text;
  // False for a blank: its foreground colour is not seen.
  bool showsForeground() const { return acs || text != " "; }
};

// The glyph for a cell showing `code` in PC colour `fg` at `depth`. A full
// block is a coloured blank wherever that leaves no gap (at 8 colours a
// bright block is a blank of the nearest colour); where a glyph is needed
// (a blinking block, a bright block on the Linux console) it is the block
// character, else the terminal's own block or shade, never an ASCII mark.
Glyph GlyphFor(std::uint8_t code, int fg, bool blink, ColourDepth depth, const GlyphSet& set);

// The attributes a cell is drawn with: a solid glyph's background is the
// cell's foreground colour.
Look CellLook(const Glyph& glyph, int fg, int bg, bool blink, ColourDepth depth);

// The ASCII character standing in for a code where only ASCII can be shown.
char AsciiStandIn(std::uint8_t code);

}  // namespace nuvo
