/*
 * Turns console cells into what the terminal is to show, and decides when two different terminal
 * cells look alike. OtherForm offers a second way to draw a cell and ShowsOtherwiseSame recognises
 * it once shown, so the two must keep the same rules, or cells already right would be written
 * again.
 */
#include "terminal/output/drawn_cell.h"

#include <utility>

#include "terminal/output/glyphs.h"

namespace nuvo {
namespace {

constexpr std::uint8_t kMediumShade = 177;
constexpr const char* kFullBlockUtf8 = "\u2588";

// True where the colour can stand as a background at this depth as it does
// as a foreground.
bool EitherWay(const TermColour& c, ColourDepth depth) {
  // Index 4 passes at every depth unless bold; index 12 fails at k8 and k16Foreground.
  return !c.bold && (c.rgb || c.index < 8 || (depth != ColourDepth::k8 && depth != ColourDepth::k16Foreground));
}

// The foreground and blink stay at their defaults, so blanks of one background compare equal.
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
  const GlyphSet set{utf8 ? Charset::kUtf8 : latin1 ? Charset::kLatin1 : Charset::kAscii, caps.acsBlock, caps.acsShade};
  const int fg = cell.fg & 15;
  const Glyph g = GlyphFor(cell.ch, fg, cell.blink, depth, set);
  const Look look = CellLook(g, fg, cell.bg & 7, cell.blink, depth);
  // A glyph that shows no foreground becomes a plain space, whatever its character was, so it can
  // be erased or merged with other blanks.
  if (!g.showsForeground()) return Blank(look.bg);
  DrawnCell d;
  d.known = true;
  d.acs = g.acs;
  d.evenShade = g.acs ? g.text[0] == caps.acsShade : (utf8 && cell.ch == kMediumShade);
  d.text = g.text;
  d.look = look;
  return d;
}

// ShowsSame for cells that differ.
bool ShowsOtherwiseSame(const DrawnCell& shown, const DrawnCell& wanted) {
  if (!shown.known || !wanted.known) return false;
  if (shown.joinedBlock) {
    // A blank in the default background is refused, since its actual colour is not known here.
    return wanted.blank && !wanted.defaultBackground && !shown.look.blink && shown.look.fg == wanted.look.bg;
  }
  // A shade shown as 7 on 1 thus satisfies one wanted as 1 on 7.
  return shown.evenShade && wanted.evenShade && shown.acs == wanted.acs && shown.text == wanted.text &&
         !shown.look.blink && !wanted.look.blink && shown.look.fg == wanted.look.bg && shown.look.bg == wanted.look.fg;
}

std::optional<DrawnCell> OtherForm(const DrawnCell& wanted, ColourDepth depth, bool blockJoins) {
  if (!wanted.known) return std::nullopt;
  if (wanted.blank) {
    if (!blockJoins || wanted.defaultBackground) return std::nullopt;
    DrawnCell d;
    d.known = true;
    d.joinedBlock = true;
    d.text = kFullBlockUtf8;
    d.look.fg = wanted.look.bg;
    d.look.bg = MapColour(0, depth, false);
    return d;
  }
  if (!wanted.evenShade || wanted.look.blink || !EitherWay(wanted.look.fg, depth) || !EitherWay(wanted.look.bg, depth)) {
    return std::nullopt;
  }
  DrawnCell d = wanted;
  std::swap(d.look.fg, d.look.bg);
  return d;
}

DrawnCell BlackCell(ColourDepth depth) { return Blank(MapColour(0, depth, false)); }

DrawnCell ErasedCell(const Look* held, bool erasesInCurrentBackground) {
  // With nothing held, even a terminal that erases in the current background leaves its default
  // one.
  if (held != nullptr && erasesInCurrentBackground) return Blank(held->bg);
  DrawnCell d = Blank(TermColour{});
  d.defaultBackground = true;
  return d;
}

}  // namespace nuvo
