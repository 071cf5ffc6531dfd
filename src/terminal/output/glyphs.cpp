/*
 * Chooses what is written for a code page 437 cell: a coloured blank, a character in the
 * terminal's encoding, or a byte of its alternate set. GlyphFor settles the full block first, then
 * tries the encoding, the alternate-set shade and last the ASCII table. CellLook takes the chosen
 * glyph afterwards, because a solid one puts the cell's foreground colour in place of its
 * background.
 */
#include "terminal/output/glyphs.h"

#include <string_view>

#include "console/cp437.h"

namespace nuvo {
namespace {

constexpr std::string_view kControlStandIns = " oov***.ooomf!!*><|!PS_|^v><L-^v";
constexpr std::string_view kHighStandIns =
    "CueaaaaceeeiiiAAEaAooouuyOUcLYPfaiounNao?--24!<>"  // 128-175
    "aBGpSsutFTOd8fen=+><()/~o..Vn2o ";                 // 224-255

constexpr std::uint8_t kFullBlock = 219;

bool IsShade(std::uint8_t code) { return code >= 176 && code <= 178; }

Glyph Solid() { return Glyph{true, false, " "}; }
Glyph Text(std::string s) { return Glyph{false, false, std::move(s)}; }
Glyph Acs(char c) { return Glyph{false, true, std::string(1, c)}; }

// The full block where a coloured blank will not do.
Glyph BlockGlyph(bool blink, const GlyphSet& set) {
  if (set.charset == GlyphSet::Charset::kUtf8) return Text(Utf8(Cp437ToUnicode(kFullBlock)));
  if (set.acsBlock != 0) return Acs(set.acsBlock);
  // Only a blinking block settles for the shade, since a blank has nothing to blink; a steady one
  // goes on to the blank.
  if (blink && set.acsShade != 0) return Acs(set.acsShade);
  return Solid();  // no block to be had: the blank of the nearest colour
}

}  // namespace

char AsciiStandIn(std::uint8_t code) {
  if (code < 32) return kControlStandIns[code];
  if (code == 127) return '^';
  if (code < 128) return static_cast<char>(code);
  if (code >= 176 && code <= 223) {
    if (code == 176) return '.';
    if (code == 177 || code == 178) return ':';
    if (code == 179 || code == 186 || code == 221 || code == 222) return '|';
    if (code == 196) return '-';
    if (code == 205) return '=';
    if (code == 219) return ' ';
    if (code == 220) return '_';
    if (code == 223) return '"';
    return '+';
  }
  if (code < 176) return kHighStandIns[code - 128];
  // The second half of the table follows its 48 entries for 128-175: code 225 reads index 49, 'B',
  // and 255 reads the last, 79.
  return kHighStandIns[code - 224 + 48];
}

Glyph GlyphFor(std::uint8_t code, int fg, bool blink, ColourDepth depth, const GlyphSet& set) {
  if (code == kFullBlock) {
    // At 8 colours a bright colour is no background, but no glyph can show
    // it without gaps either: the blank of the nearest colour is closest.
    const bool blankShows = ShowsAsBackground(fg, depth) || depth == ColourDepth::k8;
    if (!blink && blankShows) return Solid();
    return BlockGlyph(blink, set);
  }
  const char32_t u = Cp437ToUnicode(code);
  switch (set.charset) {
    case GlyphSet::Charset::kUtf8: return Text(Utf8(u));
    case GlyphSet::Charset::kLatin1:
      if (u >= 0xA0 && u <= 0xFF) return Text(std::string(1, static_cast<char>(u)));
      break;
    case GlyphSet::Charset::kAscii: break;
  }
  if (IsShade(code) && set.acsShade != 0) return Acs(set.acsShade);
  return Text(std::string(1, AsciiStandIn(code)));
}

Look CellLook(const Glyph& glyph, int fg, int bg, bool blink, ColourDepth depth) {
  return Look{MapColour(fg, depth, true), MapColour(glyph.solid ? fg : bg, depth, false), blink};
}

}  // namespace nuvo
