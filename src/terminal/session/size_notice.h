// The notice a terminal too small for the picture shows instead of it.
#pragma once

#include <string>
#include <vector>

#include "terminal/output/palette.h"
#include "terminal/session/terminfo.h"

namespace nuvo {

// The lines of the notice, each at most `cols` wide (words wrapped, a word
// longer than a line cut), for a picture of needCols x needRows in a
// terminal of cols x rows.
std::vector<std::string> SizeNoticeLines(int needCols, int needRows, int cols, int rows);

// The bytes that show the notice: light grey on black over the whole window,
// like the picture's own surroundings. Where an erase fills with the
// terminal's default background every row is written out to its end
// instead, as long as the window is not too large for that (then the rows
// below the lines keep what the clear leaves): the bytes never grow with the
// window past a bound.
std::string SizeNoticeBytes(const TerminalCapabilities& caps, ColourDepth depth, int needCols, int needRows, int cols,
                            int rows);

}  // namespace nuvo
