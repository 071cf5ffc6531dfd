/*
 * Works out what the terminal should hold for a console cell, in a form that can be compared with
 * what it already shows. Spaces are reduced to a common blank form that keeps only the background,
 * so differences in invisible foreground do not count.
 */
#include "console/terminal/drawn_cell.h"

#include "console/terminal/glyphs.h"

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

DrawnCell DrawCell(const Cell& cell, ColourDepth depth, bool utf8, const TerminalCapabilities& caps) {
  const int fg = cell.fg & 15;
  const bool eightBright = depth == ColourDepth::k8 && fg >= 8;
  const Glyph g = GlyphFor(cell.ch, utf8, caps.acsCheckerboard, !cell.blink && !eightBright);
  // A solid glyph is painted as background in the foreground's colour: foreground 4 on 1 becomes
  // background 4.
  const int bg = g.solid ? fg : (cell.bg & 7);
  const Look look = CellLook(fg, bg, cell.blink, depth);
  if (!g.acs && g.text == " ") return Blank(look.bg);
  DrawnCell d;
  d.known = true;
  d.acs = g.acs;
  d.text = g.text;
  d.look = look;
  return d;
}

DrawnCell BlackCell(ColourDepth depth) { return Blank(MapColour(0, depth, false)); }

// An erase leaves the held background only on terminals that erase in it; otherwise the default
// background results.
DrawnCell ErasedCell(const Look* held, bool erasesInCurrentBackground) {
  if (held != nullptr && erasesInCurrentBackground) return Blank(held->bg);
  DrawnCell d = Blank(TermColour{});
  d.defaultBackground = true;
  return d;
}

}  // namespace nuvo
