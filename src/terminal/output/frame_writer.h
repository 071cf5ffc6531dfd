// Turns one picture of the console into the bytes that make the terminal show
// it, given what the terminal shows now. Pure: no descriptors, no clock, no
// state of its own (what it keeps is in the shown frame); the back end writes
// the bytes.
//
// The words of the writer and its painters (src/terminal/output):
//   cell          a console cell (`Cell`) is a character in two colours,
//                 blinking or not; a terminal cell (`DrawnCell`,
//                 drawn_cell.h) is what the terminal is to show there: the
//                 bytes written (UTF-8, one Latin-1 byte, or a character of
//                 the alternate set) and the look.
//   look          the attributes a cell is written with: foreground,
//                 background, blink (`Look`, palette.h). The look `held` is
//                 the one the terminal has in effect, where it is known.
//   pen           where the terminal's cursor stands, whether it waits to
//                 wrap, and the look held (`Pen`, cursor_motion.h), as a
//                 painter moves it along; between frames the shown frame
//                 keeps it.
//   waits to wrap (pending wrap) a character was just written into the last
//                 column: the cursor stays there and the next character goes
//                 to column 1 of the next row, so only a carriage return or
//                 an absolute move says for sure where a move from there goes.
//   shown frame   what the terminal is known to show: the area cell by cell,
//                 the margin part by part, the pen, the cursor
//                 (`ShownFrame`, shown_frame.h).
//   origin, area, margin  the picture stands at the origin (centred in a
//                 larger terminal); the area is its cells, as far as the
//                 terminal holds them; the margin is every terminal cell
//                 around it, black.
//   form          one of the ways of writing a cell that look the same: a
//                 blank, or a full block in the blank's colour (a joined
//                 block, where the terminal draws U+2588 edge to edge); a
//                 checkerboard with its colours either way round
//                 (`OtherForm`). A row's form: the form chosen for each cell.
//   run           cells side by side on a row, equal in form, written as one:
//                 one after another, or by a repeat (REP), as shades in the
//                 alternate set, or by an erase (cell_runs.h).
//   stretch       changed cells of one row that one look can write with no
//                 change of attributes on the way (a blank needs only its
//                 background, a joined block only its foreground): the unit
//                 of the stretch painter (stretch_painter.h).
//   painter       what turns the changed cells into bytes: the row painter
//                 (row_painter.h) writes each changed row in the shortest of
//                 its encodings, top to bottom; the stretch painter writes
//                 stretch after stretch, whichever costs least to reach and
//                 set the look of next. The writer sends the shorter.
//   way           how a frame is written: the changes alone, a clear first,
//                 or a scroll first (the picture moved up by whole rows).
//   erased cell   what a clear or an erase leaves: a blank in the current
//                 background on a terminal that erases in it (bce), else in
//                 the terminal's own default one (`ErasedCell`).
//   motion        the fewest bytes that take the cursor from the pen to a
//                 cell, with the moves the terminal's entry has
//                 (cursor_motion.h).
#pragma once

#include <string>

#include "console/screen_state.h"
#include "terminal/output/shown_frame.h"

namespace nuvo {

// Where the 80 x 30 picture area stands in a terminal of that size: centred
// when the terminal is larger, at the top-left corner otherwise.
struct Origin {
  int row = 0;
  int col = 0;
};
Origin PictureOrigin(int termRows, int termCols);

// The bytes that turn what `shown` says into `next`, drawn at the setup's
// origin; `shown` then says what the terminal shows. The picture must fit
// the terminal from the origin (the back end shows a notice otherwise).
std::string WriteFrame(ShownFrame& shown, const ScreenState& next, const FrameSetup& setup);

}  // namespace nuvo
