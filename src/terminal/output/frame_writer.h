// Turns one picture of the console into the bytes that make the terminal show
// it, given what the terminal shows now. Pure: no descriptors, no clock, no
// state of its own (what it keeps is in the shown frame); the back end writes
// the bytes.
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
