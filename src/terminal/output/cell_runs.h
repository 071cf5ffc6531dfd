// What the frame writer's two painters (row by row, stretch by stretch)
// share: the frame's area, what each of its cells and the margin around it
// are to show, and the one encoder of runs of cells both write with (a cell,
// a repeat and the last column, shades in the alternate set, erases).
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "terminal/output/cursor_motion.h"
#include "terminal/output/drawn_cell.h"
#include "terminal/output/shown_frame.h"

namespace nuvo {

inline std::size_t Count(int n) { return static_cast<std::size_t>(n); }
inline std::size_t CellIndex(int row, int col, int cols) { return Count(row - 1) * Count(cols) + Count(col - 1); }

// The pen as the shown frame leaves it, and the shown frame told where a
// painter left the pen.
inline Pen PenOf(const ShownFrame& shown) {
  return Pen{shown.cursorRow, shown.cursorCol, shown.pendingWrap, shown.held};
}
inline void KeepPen(ShownFrame& shown, const Pen& pen) {
  shown.cursorRow = pen.row;
  shown.cursorCol = pen.col;
  shown.pendingWrap = pen.pendingWrap;
  shown.held = pen.held;
}

// Where the area stands in the terminal and what it is to show.
struct PaintArea {
  int rows = 0;  // the area's size
  int cols = 0;
  int top = 0;  // terminal rows above it, columns left of it
  int left = 0;
  int termRows = 0;
  int termCols = 0;
  DrawnCell marginWant;  // what every cell of the margin is to show
  bool rightMargin() const { return left + cols < termCols; }
};

class CellRuns {
 public:
  CellRuns(const FrameSetup& setup, const std::vector<DrawnCell>& want) : setup_(setup), want_(want) {}
  void place(const PaintArea& area) { area_ = area; }

  const FrameSetup& setup() const { return setup_; }
  const TerminalCapabilities& caps() const { return setup_.caps; }
  const PaintArea& area() const { return area_; }
  int rows() const { return area_.rows; }
  int cols() const { return area_.cols; }
  int termCols() const { return area_.termCols; }
  // Area rows and columns (from 1) as the terminal's.
  int termRow(int row) const { return row + area_.top; }
  int termCol(int col) const { return col + area_.left; }
  // What the area's row is to show, from its column 1.
  const DrawnCell* wantRow(int row) const { return &want_[CellIndex(row, 1, area_.cols)]; }
  const DrawnCell& want(int row, int col) const { return want_[CellIndex(row, col, area_.cols)]; }
  // True where the shown frame's row shows what another row is to.
  bool rowShows(const ShownFrame& shown, int shownRow, int wantRow) const;

  // The pen taken to area row, column.
  void moveTo(std::string& out, Pen& pen, int row, int col) const;
  // Each of these writing calls also as a count: `bytes` grows by exactly
  // what the call would append, and the pen changes as it would, with
  // nothing written (a trial priced before the one kept is written).
  void moveTo(std::size_t& bytes, Pen& pen, int row, int col) const;
  // What sets the attributes a cell is written with (a blank keeps the
  // foreground in effect, a joined block the background).
  void sgrFor(std::string& out, Pen& pen, const DrawnCell& cell) const;
  void sgrFor(std::size_t& bytes, Pen& pen, const DrawnCell& cell) const;
  // One cell at the pen.
  void put(std::string& out, Pen& pen, const DrawnCell& cell) const;
  void put(std::size_t& bytes, Pen& pen, const DrawnCell& cell) const;
  // What the terminal shows for a cell just put with the pen's look: the
  // cell, a joined block with the background in effect.
  static DrawnCell ShownAs(const DrawnCell& cell, const Pen& pen) {
    DrawnCell shows = cell;
    if (cell.joinedBlock) shows.look.bg = pen.held->bg;
    return shows;
  }
  // How many of k equal cells from terminal column c a repeat may make: a
  // repeat that stops one short of the last column leaves some emulators
  // waiting to wrap there, so it stops one sooner.
  int repeatable(int c, int k) const { return c + k == area_.termCols ? k - 1 : k; }
  // The cell just written at terminal column c repeated to make k of them,
  // where the terminal repeats and that is shorter than the characters.
  bool repeat(std::string& out, Pen& pen, int c, int k, const DrawnCell& cell) const;
  bool repeat(std::size_t& bytes, Pen& pen, int c, int k, const DrawnCell& cell) const;
  // True where `count` medium shades are shorter in the alternate set (on a
  // terminal whose alternate checkerboard is the same character); and the
  // shades so from terminal column c.
  bool shadesInAcs(const DrawnCell& shade, int count) const;
  void shadeRun(std::string& out, Pen& pen, int c, int k, const DrawnCell& shade) const;
  void shadeRun(std::size_t& bytes, Pen& pen, int c, int k, const DrawnCell& shade) const;
  // True where one erase of k blanks, with the way on from the pen that it
  // leaves where it is, is shorter than the blanks and the way on after them.
  bool eraseShorter(int k, std::size_t onFromHere, std::size_t onFromBeyond) const;
  // An erase of k cells at the pen (area column c), in the background set;
  // `cells` (the shown row, or none) told what it leaves.
  void erase(std::string& out, const Pen& pen, int c, int k, DrawnCell* cells) const;
  void erase(std::size_t& bytes, const Pen& pen, int c, int k, DrawnCell* cells) const;
  // An erase from the pen (area row, column c) to the row's end, the margin
  // right of the area included.
  void eraseToEnd(std::string& out, const Pen& pen, int row, int c, DrawnCell* cells, ShownFrame::Margin* margin) const;
  void eraseToEnd(std::size_t& bytes, const Pen& pen, int row, int c, DrawnCell* cells,
                  ShownFrame::Margin* margin) const;
  // The bytes of a cell written with its look in effect (its character, in
  // the alternate set where it is one).
  std::size_t cellBytes(const DrawnCell& cell) const;
  // True where writing unchanged cells again (`again` bytes) is no dearer
  // than moving over them from `pen`, standing on the first of them, to the
  // next changed cell at area row, column: the one rule of both painters.
  bool rewriteNoDearer(std::size_t again, const Pen& pen, int row, int col) const {
    return again <= MotionSize(pen, termRow(row), termCol(col), caps());
  }
  // True where an erase to the row's end from the area leaves the margin as
  // it is to be: there is none right of it, or it is to show that blank.
  bool tailReachesMargin(const DrawnCell& end) const;

 private:
  const FrameSetup& setup_;
  const std::vector<DrawnCell>& want_;  // what every cell of the area is to show
  PaintArea area_;
  mutable std::string sgrRoom_;  // an attribute change being counted
};

}  // namespace nuvo
