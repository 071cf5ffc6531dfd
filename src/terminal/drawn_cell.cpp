/*
 * Turns console cells into the glyph and look a terminal shows, building drawn, black and erased
 * blanks through one helper so they can be compared field by field.
 */
#include "terminal/drawn_cell.h"

#include "terminal/glyphs.h"

namespace nuvo {
namespace {

DrawnCell Blank(const TermColour& background) {
  DrawnCell d;
  d.known = true;
  d.blank = true;
  d.text = " ";
  d.look.bg = background;
  return d;
}

}  // namespace

DrawnCell DrawCell(const Cell& cell, ColourDepth depth, bool utf8, const TerminalCapabilities& caps, bool latin1) {
  using Charset = GlyphSet::Charset;
  // UTF-8 wins when both flags are set; `latin1` counts only without it.
  const GlyphSet set{utf8 ? Charset::kUtf8 : latin1 ? Charset::kLatin1 : Charset::kAscii, caps.acsBlock, caps.acsShade};
  const int fg = cell.fg & 15;
  const Glyph g = GlyphFor(cell.ch, fg, cell.blink, depth, set);
  const Look look = CellLook(g, fg, cell.bg & 7, cell.blink, depth);
  // Dropping the unseen foreground and blink lets spaces of different foregrounds compare equal
  // and join one run.
  if (!g.showsForeground()) return Blank(look.bg);
  DrawnCell d;
  d.known = true;
  d.acs = g.acs;
  d.text = g.text;
  d.look = look;
  return d;
}

DrawnCell BlackCell(ColourDepth depth) { return Blank(MapColour(0, depth, false)); }

DrawnCell ErasedCell(const Look* held, bool erasesInCurrentBackground) {
  if (held != nullptr && erasesInCurrentBackground) return Blank(held->bg);
  DrawnCell d = Blank(TermColour{});
  // Without this flag, the blank would equal one drawn with an empty `TermColour` background.
  d.defaultBackground = true;
  return d;
}

}  // namespace nuvo
