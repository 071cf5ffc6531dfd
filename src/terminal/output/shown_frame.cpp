/*
 * Drops what is known of the screen: the cells and margin alone, or the cursor and attributes too.
 */
#include "terminal/output/shown_frame.h"

#include <algorithm>
#include <cstddef>

namespace nuvo {

void ShownFrame::place() {
  // areaRows and areaCols must be set before this; a negative one gives no cells.
  cells.assign(static_cast<std::size_t>(std::max(areaRows, 0)) * static_cast<std::size_t>(std::max(areaCols, 0)),
               DrawnCell{});
  margin = Margin{};
  drawnRows = 0;
  rowKeysKnown = false;
}

// `looks` and `room` stay, as neither tells what the screen shows.
void ShownFrame::forget(int termRows, int termCols) {
  rows = termRows;
  cols = termCols;
  top = left = -1;
  areaRows = areaCols = 0;
  cells.clear();
  margin = Margin{};
  drawnRows = 0;
  rowKeysKnown = false;
  cursorRow = cursorCol = 0;
  pendingWrap = false;
  held.reset();
  cursor = Cursor::kUnknown;
  cursorShape = -1;
  cursorNormal = false;
  fullMargins = false;
}

}  // namespace nuvo
