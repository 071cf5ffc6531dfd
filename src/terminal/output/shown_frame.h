// What the terminal is known to show (the shown frame) and how a frame is to
// be written to it (the frame setup): what the frame writer and both its
// painters share, below all three.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

#include "console/screen_state.h"
#include "terminal/output/drawn_cell.h"
#include "terminal/output/palette.h"
#include "terminal/session/terminfo.h"

namespace nuvo {

// What the terminal shows, as far as it is known. Cell by cell only in the
// picture's area (the 80 x 30 cells at the origin, or the part of them the
// terminal holds); around it, the margin, each part of which is told by one
// cell that it shows throughout. So what is kept does not grow with the
// terminal's size.
struct ShownFrame {
  enum class Cursor { kUnknown, kHidden, kShown };

  // The parts of the margin: the rows above and below the area, and left and
  // right of each of its rows. A part that is not there is never looked at.
  struct Margin {
    DrawnCell above;
    DrawnCell below;
    std::array<DrawnCell, kMode12Rows> left{};
    std::array<DrawnCell, kMode12Rows> right{};
  };

  int rows = 0;  // the terminal's size
  int cols = 0;
  // The area: terminal rows above it and columns left of it (-1 until a
  // frame places it), and its size.
  int top = -1;
  int left = -1;
  int areaRows = 0;
  int areaCols = 0;
  std::vector<DrawnCell> cells;  // the area's, row by row
  Margin margin;
  // Where the terminal's cursor stands, rows and columns from 1; 0 when not
  // known. `pendingWrap`: a character was just written into the last column
  // and the cursor waits there to wrap.
  int cursorRow = 0;
  int cursorCol = 0;
  bool pendingWrap = false;
  std::optional<Look> held;  // the attributes in effect, when known
  Cursor cursor = Cursor::kUnknown;
  int cursorShape = -1;         // DECSCUSR value in effect, -1 when not known
  bool cursorNormal = false;    // the entry's whole cnorm was sent since the cursor was last not known
  bool fullMargins = false;     // the scroll region is known to be the whole screen
  std::vector<DrawnCell> room;  // the writer's room for the wanted cells, reused frame after frame
  // Console cells as they were last turned into terminal cells (for the
  // same setup as `drawnKey`), kept from one frame to the next: a table
  // found by a number for the console cell (0 in a slot not taken), and the
  // number of slots taken.
  struct Looks {
    std::vector<std::pair<std::uint32_t, DrawnCell>> slots;
    std::size_t taken = 0;
  };
  Looks looks;
  // The picture the area shows, as last written, and how it was turned into
  // terminal cells: the next frame compares only the rows whose cells differ
  // from it. `drawnRows` 0: nothing is known of it (all rows are compared).
  std::array<Cell, std::size_t{kColumns} * kMode12Rows> drawn{};
  int drawnRows = 0;
  std::uint32_t drawnKey = 0;
  // A number for what each row of the area shows (rows from 1), as that
  // picture was drawn, for finding a scroll; good while `drawn` is.
  std::array<std::uint64_t, kMode12Rows + 1> rowKeys{};
  bool rowKeysKnown = false;

  // Nothing is known any more (a new size, a terminal that was used by
  // someone else, another colour depth): the next frame draws everything.
  void forget(int termRows, int termCols);
  void forget() { forget(rows, cols); }
  // The area's cells and the margin not known (the area was placed anew);
  // nothing else changes.
  void place();

  // A cell of the area, rows and columns from 1 within it.
  DrawnCell& at(int row, int col) { return cells[index(row, col)]; }
  const DrawnCell& at(int row, int col) const { return cells[index(row, col)]; }
  std::size_t index(int row, int col) const {
    return static_cast<std::size_t>(row - 1) * static_cast<std::size_t>(areaCols) + static_cast<std::size_t>(col - 1);
  }
};

struct FrameSetup {
  const TerminalCapabilities& caps;
  ColourDepth depth = ColourDepth::k16;
  bool utf8 = true;
  // Where the picture's top-left cell stands: the number of terminal rows
  // above it and columns left of it.
  int originRow = 0;
  int originCol = 0;
  bool latin1 = false;              // not UTF-8: the terminal shows ISO 8859-1
  bool synchronizedOutput = false;  // wrap each frame in mode 2026 (the terminal said it has it)
  // Every row compared with what the terminal shows, not only those whose
  // picture changed since the last frame: the check of that shortcut.
  bool compareAll = false;
  // The next stretch looked for among every stretch left, not only where a
  // move cheap enough reaches: the check of that search's bounds.
  bool searchAll = false;
  // Which painter writes the changed cells: the shorter of the two, or one
  // of them alone (so that each can be checked alone).
  enum class Painter { kShorter, kRows, kStretches };
  Painter painter = Painter::kShorter;
};

}  // namespace nuvo
