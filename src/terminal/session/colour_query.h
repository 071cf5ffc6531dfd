// Asking a terminal how many colours it really has: many whose description
// says 8 answer an XTGETTCAP query for "Co" or an OSC 4 query for palette
// entry 255, and every terminal answers the primary device attributes
// request, which is sent last, so its answer says that all answers are in.
#pragma once

#include <string>
#include <string_view>

#include "terminal/input/key_decoder.h"
#include "terminal/output/palette.h"

namespace nuvo {

// True when the answer could raise the depth and the terminal is one to ask
// (not the Linux console, which answers neither query and whose palette is
// the 16 colours anyway).
bool ShouldQueryColours(std::string_view term, ColourDepth depth);

// The queries, the device attributes request last.
std::string ColourQueries();

// The depth once `reply` has come.
ColourDepth DepthAfterReply(ColourDepth depth, const TerminalReply& reply);

}  // namespace nuvo
