// What one terminal cell shows: the characters written there and the
// attributes they were written with. The one place where a console cell
// becomes a glyph and a look.
#pragma once

#include <string>

#include "console/screen_state.h"
#include "terminal/palette.h"
#include "terminal/terminfo.h"

namespace nuvo {

struct DrawnCell {
  bool known = false;  // false: the terminal may show anything there
  // A blank shows only its background: for a blank, `look.fg` and
  // `look.blink` mean nothing and are kept empty.
  bool blank = false;
  // A blank in the terminal's own default background (left by a clear or an
  // erase on a terminal that does not erase in the current colour).
  bool defaultBackground = false;
  bool acs = false;  // `text` is a character of the alternate character set
  std::string text;  // what is written: UTF-8 or one byte
  Look look;
  friend bool operator==(const DrawnCell&, const DrawnCell&) = default;
};

// How the terminal is to show a console cell (latin1: not UTF-8 but ISO 8859-1).
DrawnCell DrawCell(const Cell& cell, ColourDepth depth, bool utf8, const TerminalCapabilities& caps,
                   bool latin1 = false);

// A black blank: what the terminal shows outside the picture.
DrawnCell BlackCell(ColourDepth depth);

// What a clear or an erase leaves when the terminal's attributes are `held`
// (nothing: the defaults): a blank in that background where the terminal
// erases in the current background (bce), else in its own default one.
DrawnCell ErasedCell(const Look* held, bool erasesInCurrentBackground);

}  // namespace nuvo
