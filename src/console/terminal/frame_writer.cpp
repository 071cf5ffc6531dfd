/*
 * Writes the shortest needed update from what the terminal shows to the next picture, as one
 * string of escape sequences and text. ShownFrame is the model of the terminal: whatever is
 * appended to the output must be recorded there at once, or later frames will skip cells that are
 * in fact wrong. A frame clears the screen if nothing is known, rewrites the cells that differ,
 * and places the cursor last, since writing cells moves it.
 */
#include "console/terminal/frame_writer.h"

#include <algorithm>

namespace nuvo {
namespace {

constexpr int kDecscusrBlock = 2;
constexpr int kDecscusrUnderline = 4;

class Writer {
 public:
  Writer(ShownFrame& shown, const FrameSetup& setup) : s_(shown), setup_(setup), caps_(setup.caps) {}

  std::string run(const ScreenState& next);

 private:
  // True after forget(), whose cells are all default ones, and also for a frame with no cells.
  bool nothingKnown() const {
    return std::none_of(s_.cells.begin(), s_.cells.end(), [](const DrawnCell& d) { return d.known; });
  }
  void clear();
  void hideCursor();
  void moveTo(int row, int col);
  void put(int row, int col, const DrawnCell& wanted);
  void placeCursor(const ScreenState& next);

  ShownFrame& s_;
  const FrameSetup& setup_;
  const TerminalCapabilities& caps_;
  std::string out_;
};

// Attributes are reset before the clear because some terminals erase in the current background.
// That is why the cells can be recorded as erased to the default one.
void Writer::clear() {
  out_ += "\x1b[0m";
  out_ += caps_.clearScreen;
  s_.held.reset();
  const DrawnCell erased = ErasedCell(nullptr, false);
  std::fill(s_.cells.begin(), s_.cells.end(), erased);
  s_.cursorRow = s_.cursorCol = 1;
  s_.pendingWrap = false;
}

void Writer::hideCursor() {
  if (s_.cursor == ShownFrame::Cursor::kHidden) return;
  out_ += caps_.hideCursor;
  s_.cursor = ShownFrame::Cursor::kHidden;
}

// The move is skipped only when the position is certain. After a write in the last column the wrap
// is pending, so the position is sent even if the numbers match.
void Writer::moveTo(int row, int col) {
  if (row == s_.cursorRow && col == s_.cursorCol && !s_.pendingWrap) return;
  out_ += "\x1b[";
  out_ += std::to_string(row);
  out_ += ';';
  out_ += std::to_string(col);
  out_ += 'H';
  s_.cursorRow = row;
  s_.cursorCol = col;
  s_.pendingWrap = false;
}

void Writer::put(int row, int col, const DrawnCell& wanted) {
  moveTo(row, col);
  Look look = wanted.look;
  // Carrying over the held foreground and blink leaves only the background to differ, so a run of
  // blanks does not cause needless colour changes.
  if (wanted.blank && s_.held) {
    // A blank shows no foreground: keep what the terminal has.
    look.fg = s_.held->fg;
    look.blink = s_.held->blink;
  }
  out_ += SgrChange(s_.held, look, !wanted.blank);
  if (wanted.acs) {
    out_ += caps_.enterAcs;
    out_ += wanted.text;
    out_ += caps_.exitAcs;
  } else {
    out_ += wanted.text;
  }
  s_.at(row, col) = wanted;
  // The model follows the terminal's own movement: one column on, except in the last column, where
  // the cursor stays put with the wrap pending.
  if (col < s_.cols) {
    ++s_.cursorCol;
  } else {
    s_.pendingWrap = true;
  }
}

void Writer::placeCursor(const ScreenState& next) {
  const bool mode12 = next.mode == DisplayMode::kMode12;
  // A cursor on a row that the terminal is too short to show is hidden rather than moved to
  // another row.
  const int rows = std::min(next.rows, s_.rows - setup_.originRow);
  const bool want = next.cursorVisible && next.cursorRow >= 1 && next.cursorRow <= rows;
  if (!want) {
    hideCursor();
    return;
  }
  // Mode 12: a block, in insert mode an underline; start-up mode the other way round.
  const bool block = mode12 != next.insertMode;
  const int shape = block ? kDecscusrBlock : kDecscusrUnderline;
  moveTo(next.cursorRow + setup_.originRow, next.shownCursorCol() + setup_.originCol);
  const bool shown = s_.cursor == ShownFrame::Cursor::kShown;
  // With shape sequences, shape and visibility are separate outputs, each sent only on a change.
  // Otherwise one sequence sets both, so a change in either sends it.
  if (!caps_.blockCursor.empty()) {
    if (shape != s_.cursorShape) out_ += block ? caps_.blockCursor : caps_.underlineCursor;
    if (!shown) out_ += caps_.showCursor;
  } else if (!shown || shape != s_.cursorShape) {
    // Without Ss the two shapes are the normal and the very visible cursor.
    out_ += block && !caps_.veryVisibleCursor.empty() ? caps_.veryVisibleCursor : caps_.showCursor;
  }
  s_.cursorShape = shape;
  s_.cursor = ShownFrame::Cursor::kShown;
}

std::string Writer::run(const ScreenState& next) {
  if (nothingKnown()) clear();
  // Cuts the picture to what fits below and right of the origin: 25 rows on a 24-row terminal with
  // origin 0 gives 24.
  const int rows = std::min(std::clamp(next.rows, 1, kMode12Rows), s_.rows - setup_.originRow);
  const int cols = std::min(kColumns, s_.cols - setup_.originCol);
  for (int row = 1; row <= rows; ++row) {
    for (int col = 1; col <= cols; ++col) {
      const DrawnCell wanted = DrawCell(next.at(row, col), setup_.depth, setup_.utf8, caps_, setup_.latin1);
      const int r = row + setup_.originRow;
      const int c = col + setup_.originCol;
      if (s_.at(r, c) == wanted) continue;
      // Hidden only once a differing cell turns up, so an unchanged picture sends nothing here and
      // the cursor does not flicker.
      hideCursor();
      put(r, c, wanted);
    }
  }
  placeCursor(next);
  return std::move(out_);
}

}  // namespace

// Call when the terminal's size or contents are no longer known. Position 0,0 matches no real cell
// and shape -1 no real shape, so the next frame sends both afresh.
void ShownFrame::forget(int termRows, int termCols) {
  rows = termRows;
  cols = termCols;
  cells.assign(static_cast<std::size_t>(std::max(rows, 0) * std::max(cols, 0)), DrawnCell{});
  cursorRow = cursorCol = 0;
  pendingWrap = false;
  held.reset();
  cursor = Cursor::kUnknown;
  cursorShape = -1;
}

// Centres on the 30 rows of mode 12 even for a 25-row picture, so the origin does not shift with
// the mode. A 43 by 132 terminal gives 6 and 26; a smaller one gives 0.
Origin PictureOrigin(int termRows, int termCols) {
  return Origin{std::max(0, (termRows - kMode12Rows) / 2), std::max(0, (termCols - kColumns) / 2)};
}

// Each frame gets a new Writer, as run() moves its output away; only `shown` carries over to the
// next call.
std::string WriteFrame(ShownFrame& shown, const ScreenState& next, const FrameSetup& setup) {
  return Writer(shown, setup).run(next);
}

}  // namespace nuvo
